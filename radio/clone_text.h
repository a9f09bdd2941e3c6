// What the user is told when a transfer ends early: the texts of the
// transfer box, in its spacing.  nullptr where nothing is said (Esc, done).
#pragma once
#include <cstddef>
#include "radio/clone_engine.h"

const char* clone_upload_text(const CloneResult& r);
// buf holds the NACK's text, which carries the radio's reply.
const char* clone_download_text(const CloneResult& r, char* buf, size_t n);
