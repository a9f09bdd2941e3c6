// How the code page 437 glyphs of the cell array reach the terminal: as
// Unicode where the locale is UTF-8; otherwise the lines and blocks through
// the terminal's own line-drawing set and the other glyphs as their nearest
// ASCII.  MOLA_CHARSET=utf8|acs|ascii forces a choice.
#pragma once
#include <string>

enum class Charset { UTF8, ACS, ASCII };

// "utf8", "acs" or "ascii" (any case); false for anything else.
bool charset_parse(const char* name, Charset& out);

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The program's own locale is left as it was.
bool locale_is_utf8();

// forced: the value of MOLA_CHARSET, or null.  has_acs: the terminal has a
// line-drawing set (terminfo acsc and smacs).
Charset charset_choose(const char* forced, bool locale_utf8, bool has_acs);

// What one code page 437 byte is sent as.
struct Glyph {
  char bytes[4];
  unsigned char len;
  bool alt;  // in the line-drawing set (between on and off)
};

struct GlyphSet {
  Glyph glyph[256];
  std::string on, off;  // enter and leave the line-drawing set
};

// The glyphs for a choice.  acsc, smacs and rmacs are the terminal's
// (terminfo); where they are empty the VT100 set and its ESC ( 0 / ESC ( B
// are taken.  A line or block the terminal's set lacks falls back to ASCII.
GlyphSet charset_glyphs(Charset cs, const std::string& acsc = "", const std::string& smacs = "",
                        const std::string& rmacs = "");

// The nearest plain ASCII character (0x20..0x7E) for a code page 437 byte.
char cp437_ascii(unsigned char c);
