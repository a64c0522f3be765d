#!/bin/sh
# Quor launcher: starts the program in its own folder, where the numbered
# state files (QUOR0001.CSV to QUOR0003.CSV) are both saved and loaded and
# where its assets lie. Arguments go to the program unchanged.
here=$(dirname "$(readlink -f "$0")")
cd "$here" || exit 1
exec ./quor "$@"
