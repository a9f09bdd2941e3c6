#!/bin/sh
# End-to-end: a channel list taken into the set-up from the Files menu, its
# report, the list written back out, and the set-up saved, in a real
# terminal (tmux); the list written on the screen is the one mola-cli
# writes for the saved file.
# Usage: channel_list_e2e.sh <mola> <mola-demo> <mola-cli>
set -u
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
CLI=$(realpath "$3")
. "$(dirname "$0")/tmux_lib.sh"
e2e_demo_dir
type_name() {
  keys M-n
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do tm send-keys End BSpace; done
  tm send-keys -l "$1"
  keys Enter
}
cat >"$work/marine.csv" <<'LIST'
Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,Mode,TStep,Skip,Power,Comment
1,16,156.800000,,0.000000,,88.5,88.5,FM,25.00,,25W,Distress
2,06,156.300000,,0.000000,,88.5,88.5,FM,25.00,,1.0W,Safety
3,09,156.450000,,0.000000,,88.5,88.5,FM,25.00,S,25W,
4,RPT,173.900000,+,0.600000,,88.5,88.5,FM,25.00,,25W,
,,,,,,,,,,,,
LIST

e2e_start "$work" "'$MOLA'"
check "main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
keys M-f
check "Files menu has the import" wait_for "Import channel list..."
keys i
check "import dialog lists the csv" wait_for "marine.csv"
type_name marine.csv
check "report box" wait_for "Import channel list"
check "watts noted once" on_screen 'marine.csv:2: note: Power "25W": taken as High'
check "computed transmit frequency refused" on_screen 'marine.csv:5: Offset "0.600000": transmit frequency 174.500000'
check "empty row skipped" on_screen "marine.csv:6: note: 1 row with nothing in it skipped"
check "summary" on_screen "3 rows taken, 1 refused: the set-up is as it was"
keys Enter
check "asks to take the rest" wait_for "Take the 3 rows that can be taken,"
keys Enter
check "channel 1 now holds the list's" wait_for "156.80000"
check "channel 2 on low power" row_has 13 "Lo"

keys M-f
keys e
check "export dialog" wait_for "*.csv"
type_name out
check "export done" wait_for "channels exported to"
sleep 1
keys M-f
keys s
type_name saved
check "saved" wait_for "Saved OK"
sleep 1
keys C-F1
check "mola ends" wait_for "E2E-EXITED" 5

check "out.csv written" test -s "$work/out.csv"
check "the list from the screen is mola-cli's for the saved file" sh -c \
  "'$CLI' export '$work/saved.k71' | cmp -s - '$work/out.csv'"
check "the list's channels in it" grep -q '^1,16,156.800000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,25.00,,High,' "$work/out.csv"
check "low power from 1.0W" grep -q '^2,06,156.300000,.*,Low,' "$work/out.csv"
check "the refused row is not there" sh -c "! grep -q '^4,RPT' '$work/out.csv'"
e2e_finish
