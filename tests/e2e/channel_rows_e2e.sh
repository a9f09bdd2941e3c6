#!/bin/sh
# A technician's task in a real terminal: group 1 copied over group 2, the
# tones of the copy changed in one change of the marked channels, a channel
# inserted, both undone (Ctrl+U twice), then saved; the saved file is read
# back with mola-cli show and checked field by field against the channels
# it was copied from.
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

# Undo twice: the insert, then the change of the tones.
keys C-u
check "insert undone" row_has 8 "GROUP 2    (  8 Channels)"
keys C-u
check "tones undone" row_has 12 "CALL  145.50000  145.50000  0.00000 SIMP    Off    Off"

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
# fields FILE N: the fields of channel N's row without its number.
fields() { awk -v n="$2" '$1 == n && NF >= 12 { $1 = ""; print; exit }' "$1"; }
# copy_of SRC DST: channel DST of the saved file holds every field of SRC.
copy_of() {
  a=$(fields "$work/before.txt" "$1")
  [ -n "$a" ] && [ "$a" = "$(fields "$work/after.txt" "$2")" ]
}
check "group counts" grep -q "Group 2: channels 7-14" "$work/after.txt"
check "group 3 where it was" grep -q "Group 3: channels 15-19" "$work/after.txt"
for n in 1 2 3 4 5 6; do
  check "channel $((n + 6)) is channel $n's copy" copy_of $n $((n + 6))
done
check "channel 13 kept" copy_of 13 13
for n in 15 16 17 18 19; do check "group 3 channel $n kept" copy_of $n $n; done
check "group 1 untouched" sh -c "[ \"\$(awk '\$1 >= 1 && \$1 <= 6' '$work/before.txt')\" = \"\$(awk '\$1 >= 1 && \$1 <= 6' '$work/after.txt')\" ]"

e2e_finish
