#!/bin/sh
# The main screen in a real terminal: start-up with the demo image, the Files
# menu's comments, F2, the image dump, the quit question after an edit, and
# the terminal given back on quit.
# Arguments: the mola executable and the demo image tool.
MOLA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/tmux_lib.sh"

e2e_demo_dir

e2e_start "$work" "$MOLA"
check "main screen comes up" wait_for "MOLA for KR-710 -- v 1.00" 10
check "menu bar" row_has 0 " Files  Edit  Radio  Help"
check "labels" row_has 4 "Clock Index"
check "status: file" row_has 4 "defaultv.k71"
check "status: COM port" row_has 5 "COM1"
check "status: printer" row_has 6 "LPT1"
check "group title" row_has 8 "GROUP 1"
check "headings" row_has 11 "Ch#  Tag    RX  Freq"
check "first channel row" row_has 12 "    1 "
check "message line" row_has 24 "F1 for Help   F2 for Next Group"

keys M-f
check "Alt+F opens Files with its comment" row_has 24 "Retrieve screen data from disk"
keys Down
check "comment follows the highlight" row_has 24 "Save screen data to disk"
keys Escape
check "Esc restores the message line" row_has 24 "F1 for Help"

keys F2
check "F2 steps the group" row_has 8 "GROUP 2"

keys S-F9
check "Shift+F9 shows the dump" wait_for 'Address $000 - $0ff' 3
keys Escape
check "Esc closes the dump" sh -c "! ( $(command -v tmux) -L $E2E_SOCK capture-pane -p | grep -F -q 'Address \$000' )"

# An edit: Space in cell 0 of channel 1 is refused there, so switch a
# channel's power with a right click on its PWR cell (row 13, column 66).
keys Home
tm send-keys -t 0 -H 1b 5b 3c 32 3b 36 37 3b 31 34 4d   # SGR: right press at column 67, row 14 (1-based)
tm send-keys -t 0 -H 1b 5b 3c 32 3b 36 37 3b 31 34 6d   # release
sleep 0.5
keys C-F1
check "Ctrl+F1 after an edit asks" wait_for "Data changed," 3
keys y
check "mola ends" wait_for "E2E-EXITED" 5
check "terminal back in canonical mode" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -S -50 | grep -E -q '(^| )icanon( |$)'"
check "terminal echo back on" sh -c "$(command -v tmux) -L $E2E_SOCK capture-pane -p -S -50 | grep -E -q '(^| )echo( |$)'"

e2e_finish
