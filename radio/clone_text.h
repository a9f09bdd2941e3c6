// What the user is told of a transfer, by the screen and by mola-cli.
#pragma once
#include <cstddef>
#include "radio/clone_engine.h"

// Putting the radio into clone mode: the instruction box's three lines...
extern const char* const clone_mode_lines[3];
// ...and the same steps on mola-cli's standard error, before what starts
// the radio's part.
extern const char clone_mode_steps[];

// When a transfer ends early: the texts of the transfer box, in its
// spacing.  nullptr where nothing is said (Esc, done).  A text may take
// two of the box's lines, split at a line end.
extern const char clone_port_gone_text[];

const char* clone_upload_text(const CloneResult& r);
// buf holds the NACK's text, which carries the radio's reply.
const char* clone_download_text(const CloneResult& r, char* buf, size_t n);
