#!/bin/sh
# Terminal fit in a real terminal: a terminal that cannot place the cursor is
# refused with a message; without a UTF-8 locale the frames use the
# terminal's line-drawing set (or ASCII when asked); clicks made while a
# key-only box is up change nothing; a progress notice shows while a slow
# print command runs; Ctrl+Z and fg under a wrapper shell.
# Arguments: the mola executable, the demo image tool, the radio simulator
# and the help file.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
SIM=$(realpath "$3")
HLP=$(realpath "$4")
. "$(dirname "$0")/tmux_lib.sh"

work=$(mktemp -d)
simpid=""
stop_sim() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; simpid=""; }
trap 'e2e_cleanup; stop_sim; rm -rf "$work"' EXIT
"$DEMO" "$work/DEFAULTV.K71" >/dev/null || { echo "FAIL - demo image"; exit 1; }
cp "$HLP" "$work/MOLA.HLP"

# A press and release of the right button at a cell (from 0), as the
# terminal reports it.
right_click() {
  tm send-keys -l "$(printf '\033[<2;%d;%dM' $(($1 + 1)) $(($2 + 1)))"
  tm send-keys -l "$(printf '\033[<2;%d;%dm' $(($1 + 1)) $(($2 + 1)))"
  sleep 0.3
}
gone() { ! on_screen "$1"; }
# The next terminal on a server of its own: a server being killed may not
# be gone yet.
next_terminal() { e2e_cleanup; E2E_SOCK="$E2E_SOCK.$1"; }
# mola_state S: the state letter of the running mola starts with S.
mola_state() { ps -eo stat=,args= | grep -F "$MOLA" | grep -v -e "sh -c" -e grep | grep -q "^$1"; }
# Channel 2's row of the table, as it was before the wait.
ch2_unchanged() { [ "$(row 13)" = "$ch2" ]; }

# ---- A terminal that cannot place the cursor
e2e_start "$work" "TERM=dumb '$MOLA'; echo status=\$?"
check "dumb terminal: message names TERM" wait_for "mola: TERM=dumb: this terminal type cannot place the cursor" 5
check "dumb terminal: exit status 2" wait_for "status=2" 5
next_terminal unknown
e2e_start "$work" "TERM=no-such-terminal '$MOLA'; echo status=\$?"
check "unknown terminal type: message" wait_for "TERM=no-such-terminal: unknown terminal type" 5
check "unknown terminal type: exit status 2" wait_for "status=2" 5
next_terminal clocale

# ---- A locale that is not UTF-8
e2e_start "$work" "env LANG=C LC_ALL= LC_CTYPE= '$MOLA'"
check "C locale: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
keys M-f
check "C locale: menu frame in the line-drawing set" wait_for "lqqqqqqqqq" 3
check "C locale: scan ticks in ASCII" row_has 12 "  v  "
keys Escape
keys C-F1
check "C locale: mola ends" wait_for "E2E-EXITED" 5
next_terminal ascii
e2e_start "$work" "env MOLA_CHARSET=ascii '$MOLA'"
check "forced ASCII: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
keys M-f
check "forced ASCII: menu frame" wait_for "+------------------------+" 3
keys Escape
keys C-F1
check "forced ASCII: mola ends" wait_for "E2E-EXITED" 5
next_terminal waits

# ---- Clicks during waits that take only keys
# The simulator's stdin: a line written there would be the radio's PTT key.
mkfifo "$work/ptt"
"$SIM" upload "$work/DEFAULTV.K71" --wait-enter > "$work/sim.out" 2>&1 0<> "$work/ptt" &
simpid=$!
dev=""
i=0
while [ $i -lt 50 ] && [ -z "$dev" ]; do dev=$(head -n 1 "$work/sim.out"); sleep 0.1; i=$((i + 1)); done
check "simulator gives its device" test -n "$dev"
e2e_start "$work" "env MOLA_COM1='$dev' MOLA_LPT1=/nonexistent/x '$MOLA'"
check "waits: main screen" wait_for "CALL" 10
ch2=$(row 13)
keys Down
keys F1
check "help box" wait_for "[HELP]" 3
right_click 66 13
keys Escape
check "help box closes" gone "[HELP]"
check "click under the help box changed nothing" ch2_unchanged
keys M-f
keys p
check "print asks first" wait_for "OK" 3
keys Enter
check "Retry or Cancel" wait_for "etry or" 5
right_click 66 13
keys c
check "error box closes" gone "etry or"
# What says that nothing was printed waits for a key too.
if on_screen "cancelled"; then keys Escape; fi
check "back at the table" gone "cancelled"
check "click under the error box changed nothing" ch2_unchanged
keys M-r
keys u
check "upload box" wait_for "U P L O A D    F U N C T I O N" 5
keys Space
check "upload waits for the radio" wait_for "to start uploading" 5
right_click 66 13
keys Escape
check "upload box closes" gone "U P L O A D"
check "click during the upload wait changed nothing" ch2_unchanged
keys C-F1
check "waits: mola ends" wait_for "E2E-EXITED" 5
stop_sim
next_terminal print

# ---- The Printing notice while a slow print command runs
mkfifo "$work/gate"
e2e_start "$work" "env MOLA_LPT1='|read go < $work/gate; cat > $work/report.txt' '$MOLA'"
check "print: main screen" wait_for "CALL" 10
keys M-f
keys p
check "print asks first" wait_for "OK" 3
keys Enter
# The command cannot finish until the notice has been seen.
check "notice shows while the command runs" wait_for "Printing ... please wait" 5
timeout 5 sh -c "echo go > '$work/gate'"
check "report written" test -s "$work/report.txt"
check "notice goes" gone "Printing ... please wait"
keys C-F1
check "print: mola ends" wait_for "E2E-EXITED" 5
next_terminal wrapper

# ---- Ctrl+Z and fg when started through a wrapper shell
tm -f /dev/null new-session -d -x 80 -y 25 -c "$work" "env PS1='e2e\$ ' TERM=xterm-256color bash --norc -i"
tm set-option -g status off >/dev/null
check "shell prompt" wait_for 'e2e$' 5
n=1
while [ $n -le 4 ]; do
  keys "sh -c '$MOLA; echo after-$n'" Enter
  check "wrapper $n: main screen" wait_for "CALL" 10
  keys C-z
  # The shell's Stopped line may have gone to the screen mola was leaving.
  check "wrapper $n: stopped" mola_state T
  sleep 0.5
  tm send-keys clear Enter
  sleep 0.3
  keys fg Enter
  check "wrapper $n: fg redraws the screen" wait_for "CALL" 5
  keys C-F1
  check "wrapper $n: mola runs on and ends" wait_for "after-$n" 5
  n=$((n + 1))
done
e2e_finish
