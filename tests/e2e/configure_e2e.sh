#!/bin/sh
# The configuration dialog in a real terminal: Files, Configure switches the
# display to Color, the main screen comes back in the Color sets, and
# MOLA.CFG is rewritten with them.
# Arguments: the mola executable and the demo image tool.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir
# A first run keeps it in the user's configuration directory.
cfg="$XDG_CONFIG_HOME/mola/MOLA.CFG"

# The screen with its colours, as tmux keeps it.
colour_row() { tm capture-pane -e -p 2>/dev/null | sed -n "$(($1 + 1))p"; }
cfg_bytes() { od -An -tx1 -j"$1" -N"$2" "$cfg" | tr -d ' \n'; }
# wait_colour ROW TEXT: until the row, with its colours, holds TEXT.
wait_colour() {
  i=0
  while [ $i -lt 50 ]; do
    colour_row "$1" | grep -F -q -- "$2" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

e2e_start "$work" "$MOLA"
check "main screen comes up" wait_for "MOLA for KR-710 -- v 1.00" 10
check "first run writes a Mono MOLA.CFG" sh -c "[ \"\$(od -An -tx1 -N2 '$cfg' | tr -d ' ')\" = 0100 ]"
check "and none in the start directory" test ! -e "$work/MOLA.CFG"
check "menu bar drawn in Mono: black background" wait_colour 0 "48;5;16m"
check "no Color menu bar yet" sh -c "! ( $(command -v tmux) -L $E2E_SOCK capture-pane -e -p | sed -n 1p | grep -F -q '48;5;37m' )"

keys M-f
check "Files menu" row_has 24 "Retrieve screen data from disk"
keys c
check "Configure opens the dialog" wait_for "[Configuration]" 3
check "display type shown" on_screen "VDU Type  Mono"
check "its comment on the message line" row_has 24 "Configure Screen Colors"
keys Enter
check "Enter switches the display type" wait_for "VDU Type  Color" 3
keys Escape

check "the main screen is built again" wait_for "MOLA for KR-710 -- v 1.00" 5
check "the dialog is gone" sh -c "! ( $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F -q '[Configuration]' )"
check "menu bar in Color: cyan background" wait_colour 0 "48;5;37m"
check "message line in Color: red background" wait_colour 24 "48;5;124m"
# The PC's colours in a 256-colour terminal are the palette entries
# nearest them (black 16, blue 19, cyan 37, red 124, light grey 248).
# tmux gives colours as changes from the cell before, and a row of erased
# blanks as nothing: the title's row is the first to show the background.
check "main area in Color: light grey background" wait_colour 2 "48;5;248m"
check "labels in Color: blue on grey" wait_colour 4 "38;5;19m"
check "the data file was not read again" row_has 4 "defaultv.k71"
check "channel table back" on_screen "CALL"

check "MOLA.CFG still 66 bytes" sh -c "[ \$(wc -c < '$cfg') -eq 66 ]"
check "MOLA.CFG holds the Color display type" sh -c "[ \"\$(od -An -tx1 -N2 '$cfg' | tr -d ' ')\" = 0000 ]"
check "MOLA.CFG holds the Color main set" sh -c "[ \"\$(od -An -tx1 -j2 -N5 '$cfg' | tr -d ' ')\" = 00717f3e7f ]"
check "MOLA.CFG holds the Color message set" sh -c "[ \"\$(od -An -tx1 -j12 -N5 '$cfg' | tr -d ' ')\" = 004f1f0000 ]"
check "MOLA.CFG keeps COM1 and LPT1" sh -c "[ \"\$(od -An -tx1 -j62 -N4 '$cfg' | tr -d ' ')\" = 00000000 ]"

keys C-F1
check "mola ends" wait_for "E2E-EXITED" 5

e2e_finish
