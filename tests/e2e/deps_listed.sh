#!/usr/bin/env bash
# Every Debian package the build, the program and the tests use comes with
# the install step of tools/deps.sh: each library the program links (ldd),
# each header and library the CMake find calls found (the build's cache),
# and each tool the test scripts run belongs to a listed package or to one
# that a listed package pulls in. $1 is the built program.
set -uo pipefail
quor=$(readlink -f "$1")
build=$(dirname "$quor")
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
. "$source_dir/tools/deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Packages a list installs: the packages and everything they depend on.
closure() {
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "$@" 2>/dev/null | grep -v '^ ' | sort -u
}
closure $QUOR_BUILD_PACKAGES $QUOR_RUN_PACKAGES >"$work/run"
closure $QUOR_BUILD_PACKAGES $QUOR_RUN_PACKAGES $QUOR_TEST_PACKAGES >"$work/all"

# Files to check, one "LIST<TAB>PATH<TAB>WHAT" line each; LIST names the
# closure the file's package must be in. Owners are looked up in one go.
: >"$work/files"
need() { printf '%s\t%s\t%s\n' "$3" "$2" "$1" >>"$work/files"; }

# The program's libraries are needed to run it.
while read -r library; do
  need "linked library" "$library" run
done < <(ldd "$quor" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')

# What the CMake find calls found and the build uses: the libraries the
# program links, the headers it includes, the test and benchmark packages.
for entry in OPENGL_opengl_LIBRARY OPENGL_glx_LIBRARY OPENGL_glu_LIBRARY GLUT_glut_LIBRARY \
  X11_X11_LIB SOIL_LIBRARY; do
  path=$(sed -n "s/^$entry:FILEPATH=//p" "$build/CMakeCache.txt")
  need "found by CMake: $entry" "${path:-$entry not in the cache}" run
done
for header in GL/gl.h GL/glu.h GL/freeglut.h SOIL/SOIL.h X11/Xlib.h gtest/gtest.h benchmark/benchmark.h; do
  need "header $header" "/usr/include/$header" all
done
for config in GTest_DIR/GTestConfig.cmake benchmark_DIR/benchmarkConfig.cmake; do
  dir=$(sed -n "s/^${config%%/*}:PATH=//p" "$build/CMakeCache.txt")
  [ -n "$dir" ] || continue   # a build without the benchmarks never looked
  need "found by CMake: ${config%%/*}" "${dir:-${config%%/*} not in the cache}/${config#*/}" all
done

# Tools the run and test scripts start.
# (ImageMagick's convert by its own path: a convert earlier on PATH would
# not be the one the package installs.)
for tool in cmake make g++ zenity xdg-open xvfb-run Xvfb xauth xdpyinfo xdotool xwd import compare \
  /usr/bin/convert clang-14 clang++-14 /usr/bin/python3; do
  path=$(command -v "$tool") || { echo "FAIL: $tool is not installed"; failures=$((failures + 1)); continue; }
  need "tool $tool" "$path" all
done
for module in numpy pandas; do
  path=$(/usr/bin/python3 -c "import $module; print($module.__file__)" 2>/dev/null) \
    || { echo "FAIL: python module $module missing"; failures=$((failures + 1)); continue; }
  need "python module $module" "$path" all
done

# dpkg knows usr-merged files under either name: ask for both.
while IFS=$'\t' read -r _ path _; do
  real=$(readlink -f "$path" || echo "$path")
  printf '%s\n%s\n%s\n' "$real" "${real#/usr}" "/usr$real"
done <"$work/files" | sort -u >"$work/paths"
xargs -d '\n' dpkg-query -S <"$work/paths" 2>/dev/null | sed 's/^\([^:]*\)\(:[a-z0-9]*\)\?: /\1\t/' >"$work/owners"
while IFS=$'\t' read -r list path what; do
  real=$(readlink -f "$path" || echo "$path")
  package=$(awk -F'\t' -v a="$real" -v b="${real#/usr}" -v c="/usr$real" \
    '$2 == a || $2 == b || $2 == c { print $1; exit }' "$work/owners")
  package=${package%%, *}
  if [ -z "$package" ]; then
    echo "FAIL: $what ($path) belongs to no Debian package"
    failures=$((failures + 1))
  elif ! grep -qx "$package" "$work/$list"; then
    echo "FAIL: $what ($path) comes from $package, which tools/deps.sh does not install"
    failures=$((failures + 1))
  fi
done <"$work/files"

[ $failures -eq 0 ] && echo "deps: every package is listed ($(wc -l <"$work/files") files checked)"
exit $((failures > 0))
