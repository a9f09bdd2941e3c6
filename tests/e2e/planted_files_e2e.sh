#!/bin/sh
# Files someone else left beside ours: a link named as the help index and a
# FIFO named as its old temporary file are neither written through nor
# waited on; old temporary files of a save are swept at start; a name with
# a line end from the command line shows as "?" in the status field and
# leaves the row below alone.  In a shared directory, a link at MOLA.CFG is
# never written through and a help file others may write is passed over
# for the installed one, each with a notice; a USB lead whose strings hold
# escape sequences reaches the terminal as plain text.
# Arguments: the mola executable, the demo image tool, mola-cli and the
# help file.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
CLI=$(realpath "$3")
HLP=$(realpath "$4")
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

# A directory others share: someone's link at MOLA.CFG to a file of the
# user's, and a help file of theirs.
e2e_cleanup
sleep 0.5
shared="$work/shared"
mkdir -m 777 "$shared"
cp "$work/keep.orig" "$shared/DEFAULTV.K71"
printf 'my own notes\n' > "$work/notes.txt"
cp "$work/notes.txt" "$work/notes.orig"
ln -s ../notes.txt "$shared/MOLA.CFG"
printf '\\1\r\nPLANTED HELP\r\n\\2\r\nPLANTED HELP\r\n' > "$shared/MOLA.HLP"
chmod 666 "$shared/MOLA.HLP"
e2e_start "$shared" "'$MOLA'"
check "the link at MOLA.CFG is passed over" wait_for "MOLA.CFG in this directory is not used:" 10
check "and why" wait_for "it is a symbolic link"
keys Space
check "the help file of others is passed over" wait_for "MOLA.HLP in this directory is not used:" 5
check "and why" wait_for "others may write to it"
check "the installed help instead" wait_for "The installed help is shown."
keys Space
check "main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
keys F1
check "help shows the installed text" wait_for "[HELP]" 3
check "not the planted one" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q 'PLANTED HELP'"
keys Escape
keys C-F1
check "mola ends in the shared directory" wait_for "E2E-EXITED" 5
check "the file the link names is untouched" cmp -s "$work/notes.txt" "$work/notes.orig"
check "the link is left as it was" test -L "$shared/MOLA.CFG"
check "the settings went to the user's own MOLA.CFG" test -s "$XDG_CONFIG_HOME/mola/MOLA.CFG"
check "no index beside the planted help" test ! -e "$shared/MOLA.HDX"

# A USB lead whose maker and product strings hold an OSC title sequence and
# a C1 CSI: mola-cli ports shows them as text, and the terminal's title is
# not changed.
e2e_cleanup
sleep 0.5
fake="$work/machine"
usb="$fake/sys/devices/usb1/1-1"
mkdir -p "$fake/dev/serial/by-id" "$usb/1-1:1.0/ttyUSB0" "$fake/sys/class/tty"
: > "$fake/dev/ttyUSB0"
ln -s ../../ttyUSB0 "$fake/dev/serial/by-id/usb-Evil-if00-port0"
printf 'Evil\033]0;pwned\007Corp\n' > "$usb/manufacturer"
printf 'Serial\302\2331mRed\n' > "$usb/product"
printf '0403\n' > "$usb/idVendor"
printf '6001\n' > "$usb/idProduct"
printf '188:0\n' > "$usb/1-1:1.0/ttyUSB0/dev"
ln -s ../../devices/usb1/1-1/1-1:1.0/ttyUSB0 "$fake/sys/class/tty/ttyUSB0"
ln -s . "$usb/1-1:1.0/ttyUSB0/device"
MOLA_SERIAL_ROOT="$fake" "$CLI" ports > "$work/ports.out" 2>&1
check "the strings are shown as text" grep -q 'Evil?\]0;pwned?Corp Serial?1mRed' "$work/ports.out"
check "no escape byte reaches the output" sh -c "! grep -q \"\$(printf '\\033')\" '$work/ports.out'"
check "no C1 control either" sh -c "! grep -q \"\$(printf '\\302\\233')\" '$work/ports.out'"
e2e_start "$work" "MOLA_SERIAL_ROOT='$fake' '$CLI' ports"
check "ports in the terminal" wait_for "Evil?]0;pwned?Corp" 5
check "the terminal's title is not changed" sh -c "[ \"\$($(command -v tmux) -L $E2E_SOCK display -p '#{pane_title}')\" != pwned ]"
e2e_finish
