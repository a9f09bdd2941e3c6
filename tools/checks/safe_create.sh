#!/bin/sh
# Every file and directory the programs create goes through
# platform/safe_file.{h,cpp} (and the system calls it reaches through
# platform/sys_calls.cpp).  This fails on any other place in the program
# folders that could create one: fopen/freopen with a "w" or "a" mode,
# C++ file streams for output, creat(), open/openat with O_CREAT but
# without O_EXCL, mkstemp/mkdtemp/tmpfile/tmpnam, and mkdir().
# Covered: app cli editing files help model platform print radio toolkit,
# and every tools/<name>/ program that is installed (.cpp and .h, comments
# left out).  Not covered: tests/ and the tools that are not installed,
# which write their fixtures and pictures as they like.
cd "$(dirname "$0")/../.."
helpers="platform/safe_file.cpp platform/sys_calls.cpp"
hits=$(
  installed_tools=$(grep -l '^[[:space:]]*install(' tools/*/CMakeLists.txt 2>/dev/null | xargs -r -n1 dirname)
  for layer in app cli editing files help model platform print radio toolkit $installed_tools; do
    [ -d "$layer" ] || continue
    for f in $(find "$layer" \( -name '*.cpp' -o -name '*.h' \) | sort); do
      case " $helpers " in *" $f "*) continue ;; esac
      # Line comments and comment-only lines are no code.
      sed -e 's://.*$::' -e 's:^[[:space:]]*/\*.*$::' -e 's:^[[:space:]]*\*.*$::' "$f" |
        grep -nE \
          -e '\b(fopen|freopen)[[:space:]]*\([^;]*"[^"]*[wa][^"]*"' \
          -e '\b(ofstream|fstream)\b' \
          -e '\bcreat[[:space:]]*\(' \
          -e '\b(mkstemp|mkostemp|mkstemps|mkdtemp|tmpfile|tmpnam)[[:space:]]*\(' \
          -e '\bmkdir(at)?[[:space:]]*\(' \
          -e 'O_CREAT' |
        grep -vE 'O_CREAT.*O_EXCL|O_EXCL.*O_CREAT' |
        sed "s|^|safe_create: $f:|"
    done
  done
)
if [ -n "$hits" ]; then
  echo "$hits"
  echo "safe_create: create files and directories through platform/safe_file.h"
  exit 1
fi
