#!/bin/sh
# Installs the build into a scratch prefix, moves the prefix somewhere else
# and checks what a user gets there: every program and page in place, and
# the installed mola, started on a terminal in an empty directory, shows its
# help on F1 (found relative to the program, not where it was built for).
# Argument: the build directory.
set -u
build=$(realpath "${1:-build}")
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/e2e/tmux_lib.sh"

scratch=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$scratch"' EXIT
if ! cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"; echo "FAIL - cmake --install"; exit 1
fi
mv "$scratch/first" "$scratch/moved"
p=$scratch/moved

programs="mola kr710-sim mola-keys mola-demo"
[ -f "$build/cli/mola-cli" ] && programs="$programs mola-cli"
for prog in $programs; do
  check "bin/$prog installed" test -x "$p/bin/$prog"
  check "man page of $prog" test -s "$p/share/man/man1/$prog.1.gz"
done
check "help file installed" test -s "$p/share/mola/MOLA.HLP"
check "zsh completion installed" test -s "$p/share/zsh/vendor-completions/_mola-cli"
check "bash completion completes commands and options" bash -c "source '$p/share/bash-completion/completions/mola-cli'
  COMP_WORDS=(mola-cli sh); COMP_CWORD=1; _mola_cli; [ \"\${COMPREPLY[*]}\" = show ] || exit 1
  COMP_WORDS=(mola-cli diff --b); COMP_CWORD=2; _mola_cli; [ \"\${COMPREPLY[*]}\" = --bytes ]"
check "JSON schema installed" test -s "$p/share/mola/kr710-setup.schema.json"
check "README installed" test -s "$p/share/doc/mola/README.md"
check "copyright installed" grep -q '^License: GPL-3.0+' "$p/share/doc/mola/copyright"
check "changelog installed" sh -c "gzip -dc '$p/share/doc/mola/changelog.gz' | grep -q '^mola ('"
# Every page reads without a warning from man itself.
for page in "$p"/share/man/man1/*.1.gz; do
  check "man --warnings $(basename "$page")" sh -c "[ -z \"\$(MANWIDTH=80 man --warnings -l '$page' 2>&1 >/dev/null)\" ]"
done

# --help and --version need no terminal and print to stdout.
check "mola --version" sh -c "'$p/bin/mola' --version </dev/null 2>/dev/null | grep -qx 'mola 1.00'"
check "mola --help to stdout, exit 0" sh -c "'$p/bin/mola' --help </dev/null >'$scratch/help.txt' 2>/dev/null"
check "mola --help says the usage" grep -q '^Usage: mola \[<datafl>\]' "$scratch/help.txt"
check "mola --help opens no screen" sh -c "! grep -q \"$(printf '\033')\" '$scratch/help.txt'"
check "mola-demo --help writes no file" sh -c "cd '$scratch' && '$p/bin/mola-demo' --help | grep -q 'Usage: mola-demo' && [ ! -e ./--help ]"

mkdir "$scratch/work"
"$p/bin/mola-demo" "$scratch/work/DEFAULTV.K71" >/dev/null || { echo "FAIL - installed mola-demo"; exit 1; }
if python3 -c 'import jsonschema' 2>/dev/null; then
  check "installed show --json matches the installed schema" sh -c "'$p/bin/mola-cli' show --json '$scratch/work/DEFAULTV.K71' | python3 '$top/tests/cli/schema_check.py' '$p/share/mola/kr710-setup.schema.json' >/dev/null"
fi
# A cache of our own, so that the help index made for the installed help
# file lands in the scratch directory.
e2e_start "$scratch/work" "XDG_CACHE_HOME='$scratch/cache' '$p/bin/mola'"
check "installed mola shows the main screen" wait_for "MOLA for KR-710 -- v 1.00" 10
check "no help-file notice" sh -c "! ( $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F -q 'no help file' )"
keys F1
check "F1 shows help" wait_for "[HELP]" 3
check "the help text is the installed one" on_screen "Ch# - channel number and enable"
keys Escape
keys C-F1
check "mola ends" wait_for "E2E-EXITED" 5
e2e_finish
