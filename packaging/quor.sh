#!/bin/sh
# Quor launcher: starts the program in its own folder, where the numbered
# state files (QUOR0001.CSV to QUOR0003.CSV) are both saved and loaded and
# where its assets lie. A relative path naming something in the folder the
# launcher was called from is passed on as an absolute path, so it still
# names that file once the program runs elsewhere; every other argument
# (options, addresses, absolute paths, names of the program's own files such
# as samples/globe.csv) goes to the program unchanged.
here=$(dirname "$(readlink -f "$0")")
caller=$PWD
options=1
for arg do
  shift
  if [ $options = 1 ]; then
    case $arg in
      --) options=0; set -- "$@" "$arg"; continue ;;
      -?*) set -- "$@" "$arg"; continue ;;
    esac
  fi
  case $arg in
    /* | http:* | https:*) ;;
    *) if [ -e "$arg" ] || [ -L "$arg" ]; then arg=$caller/$arg; fi ;;
  esac
  set -- "$@" "$arg"
done
cd "$here" || exit 1
exec ./quor "$@"
