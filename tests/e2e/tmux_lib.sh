# Helpers for end-to-end tests that run a program in a real terminal under
# tmux, type at it and read the screen back.  Each test gets a private tmux
# server that is killed when the test ends.
set -u

E2E_SOCK="mola-e2e-$$-$(date +%s%N)"
E2E_FAILS=0

tm() { tmux -L "$E2E_SOCK" "$@"; }

e2e_cleanup() { tm kill-server >/dev/null 2>&1 || true; }
trap e2e_cleanup EXIT

# e2e_start DIR COMMAND...: an 80x25 terminal running COMMAND in DIR; after
# it ends the pane prints a marker and the terminal modes.
e2e_start() {
  dir=$1; shift
  tm -f /dev/null new-session -d -x 80 -y 25 -c "$dir" \
    "TERM=xterm-256color; export TERM; $*; echo; echo E2E-EXITED; stty -a; sleep 60"
  tm set-option -g status off >/dev/null
}

screen() { tm capture-pane -p 2>/dev/null; }
row() { screen | sed -n "$(($1 + 1))p"; }

# wait_for TEXT [SECONDS]: until TEXT is on the screen.
wait_for() {
  limit=$((${2:-10} * 10))
  i=0
  while [ $i -lt "$limit" ]; do
    if screen | grep -F -q -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

keys() { tm send-keys "$@"; sleep 0.3; }

check() {
  # check NAME COMMAND...: runs COMMAND until it succeeds, for up to 5 s (a
  # busy machine may take a moment to redraw), and reports.
  # wait_for does its own waiting.
  name=$1; shift
  i=0
  tries=50
  [ "$1" = wait_for ] && tries=1
  until "$@"; do
    i=$((i + 1))
    if [ $i -ge $tries ]; then
      echo "FAIL - $name"
      # The screen at the first failure tells the most.
      [ "$E2E_FAILS" -eq 0 ] && { echo "----- screen -----"; screen; echo "------------------"; }
      E2E_FAILS=$((E2E_FAILS + 1))
      return 0
    fi
    sleep 0.1
  done
  echo "ok   - $name"
}

on_screen() { screen | grep -F -q -- "$1"; }
row_has() { row "$1" | grep -F -q -- "$2"; }

# e2e_demo_dir [FILE]: $work, a scratch directory removed when the test
# ends, holding the demonstration set-up made by $DEMO as FILE
# (DEFAULTV.K71 unless given).
e2e_demo_dir() {
  work=$(mktemp -d)
  trap 'e2e_cleanup; rm -rf "$work"' EXIT
  # The user's own configuration, cache and rescues stay out of it, and it
  # leaves none there.
  mkdir -m 700 "$work/.xdg"
  XDG_CONFIG_HOME="$work/.xdg/config" XDG_CACHE_HOME="$work/.xdg/cache" XDG_DATA_HOME="$work/.xdg/data"
  export XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
  "$DEMO" "$work/${1:-DEFAULTV.K71}" >/dev/null || { echo "FAIL - demo image"; exit 1; }
}

e2e_finish() {
  if [ "$E2E_FAILS" -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$E2E_FAILS checks failed"; exit 1
}
