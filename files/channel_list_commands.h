// Files, Import channel list and Export channel list: a CSV list into the
// set-up on the screen, and the channels in use out to a list.  Neither
// writes the data file.
#pragma once

// The patterns the two commands keep for the whole run.
extern char list_load_pattern[80];
extern char list_save_pattern[80];

void import_channel_list();
void export_channel_list();

// Back to the starting state (tests).
void channel_list_commands_reset();
