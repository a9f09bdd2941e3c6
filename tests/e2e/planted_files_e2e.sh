#!/bin/sh
# Files someone else left beside ours: a link named as the help index and a
# FIFO named as its old temporary file are neither written through nor
# waited on; old temporary files of a save are swept at start; a name with
# a line end from the command line shows as "?" in the status field and
# leaves the row below alone.
# Arguments: the mola executable, the demo image tool and the help file.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
HLP=$(realpath "$3")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir
cp "$HLP" "$work/MOLA.HLP"
cp "$work/DEFAULTV.K71" "$work/keep.k71"
cp "$work/keep.k71" "$work/keep.orig"
ln -s keep.k71 "$work/MOLA.HDX"
mkfifo "$work/MOLA.HDX.tmp"
: > "$work/.DEFAULTV.K71.aB3xZ9"
touch -d '3 days ago' "$work/.DEFAULTV.K71.aB3xZ9"
: > "$work/.DEFAULTV.K71.fresh1"

e2e_start "$work" "'$MOLA'"
check "main screen comes up despite the FIFO" wait_for "MOLA for KR-710 -- v 1.00" 10
check "the linked file is unchanged" cmp -s "$work/keep.k71" "$work/keep.orig"
check "the index is a file of its own" test -f "$work/MOLA.HDX" -a ! -L "$work/MOLA.HDX"
check "an old temporary file is gone" test ! -e "$work/.DEFAULTV.K71.aB3xZ9"
check "a fresh one is left" test -e "$work/.DEFAULTV.K71.fresh1"
keys F1
check "help works" wait_for "[HELP]" 3
keys Escape
keys C-F1
check "mola ends" wait_for "E2E-EXITED" 5

e2e_cleanup
sleep 0.5
cp "$work/keep.orig" "$work/$(printf 'a\nb.k71')"
e2e_start "$work" "'$MOLA' \"\$(printf 'a\\nb.k71')\""
check "the file is read" wait_for "MOLA for KR-710 -- v 1.00" 10
check "the name shows with ? in the status field" row_has 4 "a?b.k71"
check "the next row keeps its label" row_has 5 "Freq Band"
keys C-F1
check "mola ends again" wait_for "E2E-EXITED" 5
e2e_finish
