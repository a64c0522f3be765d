#!/usr/bin/env bash
# Runs a command on the current X display, or under a private Xvfb when
# there is none, so GL tests and whole-program tests run headless.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
