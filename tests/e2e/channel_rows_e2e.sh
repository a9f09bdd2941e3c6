#!/bin/sh
# A technician's task in a real terminal: group 1 copied over group 2, the
# tones of the copy changed in one change of the marked channels, a channel
# inserted, then saved; the saved file is read back with mola-cli show and
# checked field by field against the channels it was copied from.
# Arguments: the mola executable, the demo image tool and mola-cli.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
CLI=$(realpath "$3")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir

e2e_start "$work" "$MOLA"
check "main screen comes up" wait_for "MOLA for KR-710 -- v 1.00" 10

# Ctrl+W copies group 1 (6 channels); F2, then Ctrl+V on channel 7 asks
# before writing over channels in use.
keys C-w
check "group copied" row_has 24 "Copied group 1, 6 channels"
keys F2
check "group 2 shown" row_has 8 "GROUP 2    (  8 Channels)"
keys C-v
check "paste asks first" wait_for "Paste over 6 channels" 3
keys Enter
check "pasted" row_has 24 "Pasted 6 channels at channel 7"
check "copy on channel 7" row_has 12 "CALL  145.50000"

# Mark channels 7..12 (F5 marks and moves down), then set the decode tone
# of all six in one change from the Decode column.
keys F5 F5 F5 F5 F5 F5
check "six marked" row_has 24 "6 channels marked"
keys Home Right Right Right Right Right Right
keys F6
check "column list" wait_for "[Set marked]" 3
keys Enter
check "tone list" wait_for "CTCSS─┐" 3
keys PPage PPage PPage PPage PPage
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do tm send-keys Down; done
keys Enter
check "summary" wait_for "Decode tone 100.0 for 6 marked channels:" 3
check "summary counts" on_screen "6 changed, 0 already so"
check "summary names the rule" on_screen "Ch 7: the encode tone was Off: it sends this tone too"
keys Escape
check "tones on the copy" row_has 12 "100.0  100.0"

# Go to channel 9 and insert an empty channel there: group 2 grows.
keys C-g
check "go to box" wait_for "Channel (1-99):" 3
tm send-keys -l 9
keys Enter
keys Insert
check "inserted" row_has 24 "Inserted channel 9 (off); group 2 grew by 1 channel (79 left)"
check "group 2 grew" row_has 8 "GROUP 2    (  9 Channels)"

keys M-f s
check "save dialog" wait_for "<Name>" 3
keys M-n
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do tm send-keys End BSpace; done
tm send-keys -l "site2.k71"
keys Enter
check "saved" wait_for "Saved OK" 5
sleep 2.5
keys C-F1
check "quits" wait_for "E2E-EXITED" 5

# The saved file, field by field.
"$CLI" show "$work/DEFAULTV.K71" >"$work/before.txt" || echo "FAIL - show the original"
"$CLI" show "$work/site2.k71" >"$work/after.txt" || echo "FAIL - show the saved file"
# line FILE N: the fields of channel N's row (number first).
line() { awk -v n="$2" '$1 == n && NF >= 12 { print; exit }' "$1"; }
# same_but_tones SRC DST: every field but the channel number and the tones
# is the same, and both tones are 100.0.
same_but_tones() {
  a=$(line "$work/before.txt" "$1" | awk '{ print $2, $3, $4, $5, $6, $9, $10, $11, $12 }')
  b=$(line "$work/after.txt" "$2" | awk '{ print $2, $3, $4, $5, $6, $9, $10, $11, $12 }')
  t=$(line "$work/after.txt" "$2" | awk '{ print $7, $8 }')
  [ -n "$a" ] && [ "$a" = "$b" ] && [ "$t" = "100.0 100.0" ]
}
check "group counts" grep -q "Group 2: channels 7-15" "$work/after.txt"
check "group 3 moved on" grep -q "Group 3: channels 16-20" "$work/after.txt"
check "channel 7 is channel 1's copy" same_but_tones 1 7
check "channel 8 is channel 2's copy" same_but_tones 2 8
check "channel 9 inserted, off" sh -c "! awk '\$1 == 9' '$work/after.txt' | grep -q ."
check "channel 10 is channel 3's copy" same_but_tones 3 10
check "channel 11 is channel 4's copy" same_but_tones 4 11
check "channel 12 is channel 5's copy" same_but_tones 5 12
check "channel 13 is channel 6's copy" same_but_tones 6 13
check "channel 14 kept, one on" sh -c "[ \"\$(awk '\$1 == 13 { \$1 = \"\"; print }' '$work/before.txt')\" = \"\$(awk '\$1 == 14 { \$1 = \"\"; print }' '$work/after.txt')\" ]"
check "group 3 kept, one on" sh -c "[ \"\$(awk '\$1 == 15 { \$1 = \"\"; print }' '$work/before.txt')\" = \"\$(awk '\$1 == 16 { \$1 = \"\"; print }' '$work/after.txt')\" ]"
check "group 1 untouched" sh -c "[ \"\$(awk '\$1 >= 1 && \$1 <= 6' '$work/before.txt')\" = \"\$(awk '\$1 >= 1 && \$1 <= 6' '$work/after.txt')\" ]"

e2e_finish
