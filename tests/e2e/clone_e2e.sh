#!/bin/sh
# The clone link in a real terminal: Radio, Download programs the radio
# simulator with the demo set-up; a second run that starts with nothing then
# reads it back with Radio, Upload, and its channel table shows the same
# set-up.
# Arguments: the mola executable, the demo image tool, the radio simulator.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
SIM=$(realpath "$3")
. "$(dirname "$0")/tmux_lib.sh"

work=$(mktemp -d)
simpid=""
stop_sim() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; simpid=""; }
trap 'e2e_cleanup; stop_sim; rm -rf "$work"' EXIT
mkdir "$work/first" "$work/second"
"$DEMO" "$work/first/DEFAULTV.K71" >/dev/null || { echo "FAIL - demo image"; exit 1; }
# The simulator's stdin: a line written here is the radio's PTT key.
mkfifo "$work/ptt"

# start_sim ARGS...: the simulator in the background, its device in $dev.
start_sim() {
  : > "$work/sim.out"
  "$SIM" "$@" > "$work/sim.out" 2>&1 0<> "$work/ptt" &
  simpid=$!
  dev=""
  i=0
  while [ $i -lt 50 ] && [ -z "$dev" ]; do
    dev=$(head -n 1 "$work/sim.out")
    sleep 0.1
    i=$((i + 1))
  done
}

# The three groups of the channel table, F2 after each.
tables() {
  for g in 1 2 3; do
    screen | sed -n '9,24p'
    keys F2
  done
}

sim_ended_well() { wait "$simpid"; r=$?; simpid=""; [ "$r" -eq 0 ]; }
gone() { ! on_screen "$1"; }
no_file_name() { ! row_has 4 "defaultv"; }
all_groups() { grep -q "CALL" "$1" && grep -q "RV48" "$1" && grep -q "SITE" "$1"; }

# ---- Download: the demo set-up into the radio
start_sim download "$work/radio.k71"
check "simulator gives its device" test -n "$dev"
e2e_start "$work/first" "env MOLA_COM1='$dev' '$MOLA'"
check "main screen with the demo set-up" wait_for "CALL" 10
tables > "$work/before.txt"
check "three groups seen" all_groups "$work/before.txt"
keys M-r
keys d
check "asked first" wait_for "Program the radio with DEFAULTV.K71?" 5
keys Enter
check "download box" wait_for "D O W N L O A D   F U N C T I O N" 5
check "clone mode instructions" on_screen "Switch and LAMP Key, then press [SPACE]."
keys Space
check "second instructions" wait_for "Press radio's MON Key" 5
keys Space
check "transfer runs" wait_for "Please wait" 5
check "progress shows" wait_for "%" 5
check "simulator took eight blocks" sim_ended_well
check "the radio holds the image byte for byte" cmp -s "$work/radio.k71" "$work/first/DEFAULTV.K71"
sleep 3.5
check "box closes after its pause" gone "D O W N L O A D"
check "a read-back is offered" on_screen "to verify it?"
keys n
check "no read-back" gone "to verify it?"
keys M-f
keys x
check "first run quits" wait_for "E2E-EXITED" 5
e2e_cleanup

# ---- Upload: a program with nothing reads the radio
start_sim upload "$work/radio.k71" --wait-enter
e2e_start "$work/second" "env MOLA_COM1='$dev' '$MOLA'"
check "no start-up file" wait_for "Problem opening file" 10
keys Space
check "main screen" wait_for "MOLA for KR-710 -- v 1.00" 5
check "nothing programmed yet" gone "CALL"
keys M-r
keys u
check "upload box" wait_for "U P L O A D    F U N C T I O N" 5
keys Space
check "waits for the radio" wait_for "to start uploading" 5
echo > "$work/ptt"
check "upload completes" wait_for "Upload is completed" 20
keys Enter
check "notice closes" gone "Upload is completed"
check "file name is blank" no_file_name
tables > "$work/after.txt"
check "the same set-up in all three groups" cmp -s "$work/before.txt" "$work/after.txt"
check "simulator got every answer" sim_ended_well
[ "$E2E_FAILS" -eq 0 ] || diff "$work/before.txt" "$work/after.txt"
e2e_finish
