#!/bin/sh
# Edits kept when mola is ended from outside: after an edit, SIGHUP,
# SIGTERM, SIGINT and SIGQUIT each leave a rescue of its own,
# "<data file>.<stamp>.save", with the edit, the data file as it was and the
# terminal in the state it had; with no edit nothing is written.  The next
# start on the file names every rescue.
# Arguments: the mola executable and the demo image tool.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir demo.k71
cp "$work/demo.k71" "$work/demo.orig"
chmod 600 "$work/demo.k71"  # a private file has private rescues

tm -f /dev/null new-session -d -x 80 -y 25 -c "$work" "TERM=xterm-256color PS1='$ ' sh" || exit 1
tm set-option -g status off >/dev/null
sleep 0.3

# run_mola ARGS: mola in the pane, its pid in mola.pid; the pane's terminal
# modes before and after it go to modes.before and modes.after.  A script
# of its own runs it: an interactive shell would drop the rest of the line
# after a child ended by SIGINT.
cat > "$work/run.sh" <<EOF
stty -g > modes.before
sh -c 'echo \$\$ > mola.pid; exec "$MOLA" "\$@"' mola "\$@"
echo ended=\$?
stty -g > modes.after
EOF
run_mola() {
  rm -f "$work/mola.pid" "$work/modes.after"
  keys clear Enter
  tm send-keys -l "sh run.sh $1"
  keys Enter
}
mola_pid() { cat "$work/mola.pid"; }
# The rescues of demo.k71, and the newest one.
rescues() { ls "$work" | grep -c '^demo\.k71\.[0-9]\{8\}T[0-9]\{6\}\(_[0-9]*\)\{0,1\}\.save$'; }
newest() { ls -t "$work" | grep '^demo\.k71\..*\.save$' | head -n 1; }
ended() { wait_for "ended=$1" 5 && [ -s "$work/modes.after" ]; }
modes_kept() { cmp -s "$work/modes.before" "$work/modes.after"; }

kept=0
for sig in HUP TERM INT QUIT; do
  case $sig in HUP) status=129 ;; TERM) status=143 ;; INT) status=130 ;; QUIT) status=131 ;; esac

  # No edit: the signal ends mola at once and writes nothing.
  run_mola demo.k71
  check "$sig without edits: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
  [ $kept -gt 0 ] && keys Space  # the notice of the rescues so far
  kill -$sig "$(mola_pid)"
  check "$sig without edits: ended by the signal" ended $status
  check "$sig without edits: no new rescue" sh -c "[ \$(ls '$work' | grep -c '\\.save\$') -eq $kept ]"
  check "$sig without edits: terminal modes restored" modes_kept

  # An edit of channel 1's RX, then the signal.
  run_mola demo.k71
  check "$sig: main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
  [ $kept -gt 0 ] && keys Space
  keys Home Right Right
  tm send-keys -l "146.55"
  keys Enter
  check "$sig: RX typed into the table" row_has 12 "146.55000"
  kill -$sig "$(mola_pid)"
  check "$sig: ended by the signal" ended $status
  kept=$((kept + 1))
  check "$sig: terminal modes restored" modes_kept
  check "$sig: the shell's screen is back" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q 'MOLA for KR-710'"
  check "$sig: the data file is untouched" cmp -s "$work/demo.k71" "$work/demo.orig"
  check "$sig: a rescue of its own, none replaced" test "$(rescues)" -eq $kept
  check "$sig: a rescue of 2048 bytes" sh -c "[ \$(wc -c < '$work/$(newest)') -eq 2048 ]"
  check "$sig: with the data file's permissions" sh -c "[ \$(stat -c %a '$work/$(newest)') = \$(stat -c %a '$work/demo.k71') ]"

  # The rescue holds the edit.
  run_mola "$(newest)"
  check "$sig: the rescue opens with the edit" row_has 12 "146.55000"
  keys C-F1
  check "$sig: quit" ended 0
  sleep 1  # the next rescue in another second
done

# The next start on the data file names every rescue; a key closes it.
run_mola demo.k71
check "start notice" wait_for "Newer unsaved edits are kept in" 10
for r in $(ls "$work" | grep '^demo\.k71\..*\.save$'); do
  check "start notice names $r" wait_for "$r" 3
done
keys Space
check "notice closed over the main screen" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q 'Newer unsaved edits'"
check "the data file is loaded, not a rescue" sh -c "! $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -q '146.55000'"
keys C-F1
check "quit after the notice" ended 0
check "nothing was removed" test "$(rescues)" -eq $kept

# Closing the terminal itself (its window): the edit is kept as well.
rm -f "$work"/demo.k71.*.save
tm new-window -d -t 1 -c "$work" "TERM=xterm-256color '$MOLA' demo.k71"
check "window: main screen" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -t 1 | grep -q 'MOLA for KR-710'"
tm send-keys -t 1 Home Right Right
tm send-keys -t 1 -l "146.55"
tm send-keys -t 1 Enter
check "window: RX typed" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -t 1 | grep -q '146.55000'"
tm kill-window -t 1
check "window closed: a rescue of 2048 bytes" sh -c "[ \$(cat '$work'/demo.k71.*.save 2>/dev/null | wc -c) -eq 2048 ]"
check "window closed: the data file is untouched" cmp -s "$work/demo.k71" "$work/demo.orig"

e2e_finish
