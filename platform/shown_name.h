// A file name as the program shows it on the screen, in notices and in the
// printout: code page 437 bytes, one per character.  UTF-8 characters that
// code page 437 has become their glyphs; control characters, characters it
// lacks and bytes that are no UTF-8 become '?', so that a name can neither
// move the output nor show as a run of odd symbols.
#pragma once
#include <cstddef>

// Writes the shown form of name into out (always terminated, cut to fit);
// answers its length.
size_t shown_name(const char* name, char* out, size_t size);
