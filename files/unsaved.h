// Edits rescued when the program is ended from outside (SIGHUP, SIGTERM,
// SIGINT, SIGQUIT: a closed terminal, a logout, a shutdown, a kill) with
// unsaved changes.  The set-up, formatted as Save File would write it, goes
// to a file of its own, never over the data file and never over an earlier
// rescue.
//
// Naming (what the file dialog and the start notice look for):
//   beside the data file:   "<data file>.<YYYYmmddTHHMMSS>.save"
//                           e.g. "radio.k71.20270102T154500.save"
//   with no data file named, or where its directory will not take it:
//     in the rescue directory, $XDG_DATA_HOME/mola/rescues (by default
//     ~/.local/share/mola/rescues, made 0700 beside the backups), as
//     "<data file's own name>.<stamp>.save", or "unnamed.<stamp>.save"
//     when no file is named.
//   The stamp is local time; "_2", "_3" ... follow it when that name is
//   taken ("radio.k71.20270102T154500_2.save").  Earlier versions wrote
//   "<data file>.save", which is still announced.
// A rescue takes the data file's permission bits (0600 when there is none).
#pragma once
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// 1 when the edits were written (their file's name in path), 0 when there
// were none to keep, -1 when no place would take them.
int keep_unsaved_edits(char* path = nullptr, size_t size = 0);

// The rescue directory (not created): 0, or -1 with no home directory.
int rescue_dir(char* out, size_t size);

// The rescues to announce at a start on data_file: those of this file that
// are newer than it (all of them when it is gone), beside it and in the
// rescue directory, and every rescue of no file; oldest first.
std::vector<std::string> rescues_of(const char* data_file);

// At start: a notice naming every rescue of rescues_of, waiting for a key.
// Enter (or Y) opens the newest rescue of the file as its set-up, changed
// and not yet saved: answers 1.  Esc, N, a click or any other key keeps the
// file (0); a key that opens the menus then goes on to the main screen.
// No rescue is removed.
int unsaved_edits_notice(const char* data_file);

// Tests: the time the names are made from (0: the clock).
void unsaved_fake_time(time_t t);
