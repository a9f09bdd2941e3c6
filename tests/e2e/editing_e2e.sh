#!/bin/sh
# Editing in a real terminal: a new RX frequency typed into the table, PWR
# switched with a right click, a CTCSS tone chosen from the list, a group's
# count changed, a Common setting changed; then the set-up is saved, opened
# again in a new run, and the values are all there.
# Arguments: the mola executable and the demo image tool.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir

# pwr_is N TEXT: the PWR field of channel N (on the first page) reads TEXT.
pwr_is() { screen | awk -v n="$1" -v want="$2" '$1 == n && $2 != "" { found = ($10 == want) } END { exit !found }'; }

e2e_start "$work" "$MOLA"
check "main screen comes up" wait_for "MOLA for KR-710 -- v 1.00" 10

# Channel 1, RX cell: typing starts the editor with the first key.
keys Home Right Right
tm send-keys -l "146.55"
keys Enter
check "RX typed into the table" row_has 12 "146.55000"

# Right click on PWR of channel 2 (screen row 13, column 66): Hi becomes Lo.
check "channel 2 starts on Hi" pwr_is 2 Hi
tm send-keys -H 1b 5b 3c 32 3b 36 37 3b 31 34 4d 1b 5b 3c 32 3b 36 37 3b 31 34 6d
sleep 0.4
check "right click on PWR switches it" pwr_is 2 Lo

# Channel 1, Encode cell: Space opens the tone list; two Ups from Off.
keys Up Home Right Right Right Right Right Right Right
keys Space
check "tone list opens" wait_for "CTCSS─┐" 3
keys Up Up Enter
check "tone chosen from the list" row_has 12 "241.8"

# Channel Allocation: group 2 from 8 to 9 channels.
keys M-e a
check "allocation dialog" wait_for "Group 1  (80 left)" 3
keys Down Enter
tm send-keys -l 9
keys Enter
keys Escape
check "group count changed" row_has 8 "GROUP 2    (  9 Channels)"
keys Escape

# Common: Lighting from Off to On.
keys M-e c
check "Common dialog" wait_for "[Common]" 3
keys Enter
check "Lighting switched on" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F 'Lighting' | grep -q 'On'"
keys Escape

# Save under a new name.
keys M-f s
check "save dialog" wait_for "<Name>" 3
keys M-n
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do tm send-keys End BSpace; done
tm send-keys -l "edited.k71"
keys Enter
check "saved" wait_for "Saved OK" 5
sleep 2.5
keys C-F1
check "quits without asking once saved" wait_for "E2E-EXITED" 5
e2e_cleanup

# A new run on the saved file shows every change.
E2E_SOCK="$E2E_SOCK-2"
e2e_start "$work" "$MOLA edited.k71"
check "saved file opens" wait_for "edited.k71" 10
check "RX kept" row_has 12 "146.55000"
check "tone kept" row_has 12 "241.8"
check "PWR kept" pwr_is 2 Lo
keys F2
check "group count kept" row_has 8 "GROUP 2    (  9 Channels)"
keys M-e c
check "Common setting kept" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F 'Lighting' | grep -q 'On'"
keys Escape
keys C-F1
check "second run ends" wait_for "E2E-EXITED" 5

e2e_finish
