// The clone link commands of the Radio menu: Upload reads the radio's image,
// Download programs the radio with the current objects.
#pragma once
#include "radio/clone_engine.h"
#include "radio/clone_line.h"

// Reads the image from the radio (command 0x301).
void upload();
// Programs the radio with the current objects (command 0x302), after a
// check of the set-up and a question; offers a read-back to verify.
void download();
// Reads the radio into a scratch copy and lists what a download would
// change in it (command 0x303); the set-up is not touched.
void compare();

// nullptr: the serial port again.  The line is not owned.
void clone_set_line(CloneLine* line);
