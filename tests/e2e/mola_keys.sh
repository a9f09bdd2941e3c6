#!/bin/sh
# End-to-end: mola-keys in a real terminal (tmux), typed at and read back.
# Usage: mola_keys.sh <path to mola-keys>
set -u
TOOL=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 1; }
SOCK=mola-keys-e2e-$$
WORK=$(mktemp -d)
T="tmux -L $SOCK -f /dev/null"
cleanup() {
  $T kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
fails=0

screen() { $T capture-pane -p -t e2e; }
# Waits until the screen shows the text (fixed string), up to about 5 s.
wait_for() {
  i=0
  while [ $i -lt 100 ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}
wait_gone() {
  i=0
  while [ $i -lt 100 ]; do
    screen | grep -qF -- "$1" || return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}
check() {   # description, text expected on the screen
  if wait_for "$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1: \"$2\" not on the screen"
    fails=$((fails + 1))
  fi
}
check_gone() {
  if wait_gone "$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1: \"$2\" still on the screen"
    fails=$((fails + 1))
  fi
}

$T new-session -d -s e2e -x 80 -y 25 "env PS1='$ ' sh" || exit 1
$T set-option -t e2e -g window-size manual >/dev/null 2>&1
sleep 0.2
$T send-keys -t e2e "'$TOOL'" Enter

check "starts and shows its title" "mola-keys: press keys"
check "box frame top in Unicode" "╔════"
check "box frame sides" "║"
check "box frame bottom corners" "╚════"
screen | grep -qF "╝" && echo "ok   bottom right corner" || { echo "FAIL bottom right corner"; fails=$((fails + 1)); }
check "box title" "[events]"

$T send-keys -t e2e a;       check "a" "KEY 1E61  shift 00"
$T send-keys -t e2e A;       check "A with shift" "KEY 1E41  shift 02"
$T send-keys -t e2e Enter;   check "Enter" "KEY 1C0D"
$T send-keys -t e2e F1;      check "F1" "KEY 3B00"
$T send-keys -t e2e M-f;     check "Alt+F" "KEY 2100  shift 08"
$T send-keys -t e2e C-Left;  check "Ctrl+Left" "KEY 7300  shift 04"
$T send-keys -t e2e Up;      check "Up" "KEY 4800"
$T send-keys -t e2e S-F9;    check "Shift+F9" "KEY 5C00"
$T send-keys -t e2e PPage;   check "PgUp" "KEY 4900"
# tmux has no way to make a mouse event for the program from the command
# line, so the terminal's SGR report is typed as it would arrive.
$T send-keys -t e2e -l "$(printf '\033[<0;11;6M')"; check "mouse press with its cell" "MOUSE -2  col 10 row 5"
$T send-keys -t e2e -l "$(printf '\033[<0;11;6m')"; check "mouse release" "MOUSE -3  col 10 row 5"
$T send-keys -t e2e -l "$(printf '\033[<2;40;13M\033[<2;40;13m')"; check "right button" "MOUSE -5  col 39 row 12"
$T send-keys -t e2e C-c;     check "Ctrl+C is the break, not the end" "BREAK"

# Idle: the process should sleep in the kernel.
pid=$(ps -o pid= --ppid "$($T list-panes -t e2e -F '#{pane_pid}')" | head -1 | tr -d ' ')
if [ -n "$pid" ] && [ -r /proc/$pid/stat ]; then
  t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep 3
  t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  hz=$(getconf CLK_TCK)
  echo "info idle CPU over 3 s: $((t1 - t0)) ticks of 1/$hz s ($(awk "BEGIN{printf \"%.2f\", ($t1-$t0)*100/$hz/3}")% of a core)"
fi

# Too small, then big again.
$T resize-window -t e2e -x 60 -y 20
check "asks to enlarge a small terminal" "Please enlarge the terminal"
$T resize-window -t e2e -x 80 -y 25
check "redrawn when big enough again" "╔════"
check_gone "request gone" "Please enlarge"

# Suspend and resume.
$T send-keys -t e2e C-z
check_gone "Ctrl+Z gives the terminal back" "[events]"
$T send-keys -t e2e "fg" Enter
check "fg redraws the screen" "[events]"
check "and what was on it" "KEY 1E61  shift 00"

$T send-keys -t e2e Escape;  check "Esc" "KEY 011B"
check "Esc asks whether to leave" "Leave mola-keys?"
$T send-keys -t e2e n
check_gone "no: the question goes" "Leave mola-keys?"
$T send-keys -t e2e Escape
check "asked again" "Leave mola-keys?"
$T send-keys -t e2e Enter
check_gone "yes: it ends and leaves the alternate screen" "[events]"
# After fg the shell's $? is the tool's exit status.
$T send-keys -t e2e 'echo "mola-keys-ended-$?"' Enter
check "exit status 0" "mola-keys-ended-0"

$T send-keys -t e2e "stty -a > $WORK/stty-after" Enter
i=0
while [ ! -s "$WORK/stty-after" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
sleep 0.1
for flag in icanon echo isig icrnl opost; do
  if tr ' ;' '\n\n' < "$WORK/stty-after" | grep -qx -- "$flag"; then
    echo "ok   terminal back in normal mode: $flag"
  else
    echo "FAIL terminal not restored: $flag"
    fails=$((fails + 1))
  fi
done
if grep -q "intr = ^C" "$WORK/stty-after"; then echo "ok   intr back to ^C"; else echo "FAIL intr not restored"; fails=$((fails + 1)); fi

if [ $fails -ne 0 ]; then
  echo "--- screen"
  screen
  exit 1
fi
echo "all passed"
