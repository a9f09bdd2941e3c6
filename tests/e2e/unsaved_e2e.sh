#!/bin/sh
# Edits kept when mola is ended from outside: after an edit, SIGHUP and
# SIGTERM leave "<data file>.save" with the edit, the data file as it was and
# the terminal in the state it had; with no edit nothing is written.  The
# next start on the file names the .save.
# Arguments: the mola executable and the demo image tool.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir demo.k71
cp "$work/demo.k71" "$work/demo.orig"

tm -f /dev/null new-session -d -x 80 -y 25 -c "$work" "TERM=xterm-256color PS1='$ ' sh" || exit 1
tm set-option -g status off >/dev/null
sleep 0.3

# run_mola ARGS: mola in the pane, its pid in mola.pid; the pane's terminal
# modes before and after it go to modes.before and modes.after.
run_mola() {
  rm -f "$work/mola.pid" "$work/modes.after"
  keys clear Enter
  tm send-keys -l "stty -g > modes.before; sh -c 'echo \$\$ > mola.pid; exec \"$MOLA\" $1'; echo ended=\$?; stty -g > modes.after"
  keys Enter
}
mola_pid() { cat "$work/mola.pid"; }
ended() { wait_for "ended=$1" 5 && [ -s "$work/modes.after" ]; }
modes_kept() { cmp -s "$work/modes.before" "$work/modes.after"; }

for sig in HUP TERM; do
  case $sig in HUP) status=129 ;; TERM) status=143 ;; esac
  rm -f "$work/demo.k71.save"

  # No edit: the signal ends mola at once and writes nothing.
  run_mola demo.k71
  check "$sig without edits: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
  kill -$sig "$(mola_pid)"
  check "$sig without edits: ended by the signal" ended $status
  check "$sig without edits: no .save" sh -c "[ ! -e '$work/demo.k71.save' ]"
  check "$sig without edits: terminal modes restored" modes_kept

  # An edit of channel 1's RX, then the signal.
  run_mola demo.k71
  check "$sig: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
  keys Home Right Right
  tm send-keys -l "146.55"
  keys Enter
  check "$sig: RX typed into the table" row_has 12 "146.55000"
  kill -$sig "$(mola_pid)"
  check "$sig: ended by the signal" ended $status
  check "$sig: terminal modes restored" modes_kept
  check "$sig: the shell's screen is back" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q 'MOLA for KR-710'"
  check "$sig: the data file is untouched" cmp -s "$work/demo.k71" "$work/demo.orig"
  check "$sig: a .save of 2048 bytes" sh -c "[ \$(wc -c < '$work/demo.k71.save') -eq 2048 ]"

  # The .save holds the edit.
  run_mola demo.k71.save
  check "$sig: the .save opens with the edit" row_has 12 "146.55000"
  keys C-F1
  check "$sig: quit" ended 0
done

# The next start on the data file names the newer .save; a key closes it.
run_mola demo.k71
check "start notice" wait_for "Newer unsaved edits are kept in" 10
check "start notice names the file" wait_for "demo.k71.save" 3
keys Space
check "notice closed over the main screen" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q 'Newer unsaved edits'"
check "the data file is loaded, not the .save" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q '146.55000'"
keys C-F1
check "quit after the notice" ended 0
check "nothing was removed" sh -c "[ -e '$work/demo.k71.save' ]"

# Closing the terminal itself (its window): the edit is kept as well.
rm -f "$work/demo.k71.save"
tm new-window -d -t 1 -c "$work" "TERM=xterm-256color '$MOLA' demo.k71"
check "window: main screen" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -t 1 | grep -q 'MOLA for KR-710'"
tm send-keys -t 1 Home Right Right
tm send-keys -t 1 -l "146.55"
tm send-keys -t 1 Enter
check "window: RX typed" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -t 1 | grep -q '146.55000'"
tm kill-window -t 1
check "window closed: a .save of 2048 bytes" sh -c "[ \$(wc -c < '$work/demo.k71.save' 2>/dev/null || echo 0) -eq 2048 ]"
check "window closed: the data file is untouched" cmp -s "$work/demo.k71" "$work/demo.orig"

e2e_finish
