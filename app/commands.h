// The commands of the menu bar.
#pragma once

// Runs a command code; answers 1 when the configuration changed and the
// main screen must be built again.
int run_command(int code);
// Help for a menu item (a command code with 0x80 set).
void menu_help(int code);
// The about box.
void about_box();
