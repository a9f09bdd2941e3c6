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

// A string from outside (a device's maker or product, a by-id name, an
// environment value, a file name, a tag) as it may go to a UTF-8 terminal
// or log: well-formed UTF-8 is kept; C0 controls, DEL, the C1 controls
// U+0080..U+009F and every byte of a malformed sequence become '?', so that
// nothing can reach the terminal as an escape sequence.  Line ends are kept
// when keep_newlines is set.
#include <string>
std::string shown_text(const std::string& text, bool keep_newlines = false);
