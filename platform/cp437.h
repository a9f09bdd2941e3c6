// Code page 437, the character set of the cell array, and its Unicode
// equivalents.  The control range 00..1F and 7F are the PC's graphic
// symbols (smileys, arrows ...); 00 is shown as a blank.
#pragma once
#include <cstddef>

extern const char32_t cp437_to_unicode[256];

// The code page 437 byte for a Unicode character, or -1 when it has none.
// Plain ASCII maps to itself; the graphic symbols of the control range map
// to 01..1F and 7F; a few look-alikes (Greek beta and mu, the ohm sign) are
// taken as the PC's letters.  Never answers 0.
int cp437_from_unicode(char32_t u);

// UTF-8 of the glyph of byte c into out (room for 4 bytes); the length.
size_t cp437_utf8(unsigned char c, char* out);

// UTF-8 of a Unicode character into out (room for 4 bytes); the length,
// 0 for values that are no character.
size_t utf8_encode(char32_t u, char* out);

// Decodes one UTF-8 character from s (n bytes available) into *u: its
// length, or 0 for a byte that starts no well-formed character (a stray
// continuation, an overlong form, a surrogate, a cut sequence).
size_t utf8_decode(const char* s, size_t n, char32_t* u);

// The bytes at s (n available) that form one broken piece where
// utf8_decode found no character: a lead byte with the continuation bytes
// it promises that are there, or a lone byte.  At least 1 when n > 0.
size_t utf8_broken_length(const char* s, size_t n);
