#include "charset.h"
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include "cp437.h"

namespace {

const char ascii_of[257] =
    " oo*****#o#oodd*><|!PS_|^v><L-^v"   // 00
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80
    "aiounNao?--24!<>.:#|++++++|+++++"   // A0
    "++++-++++++++=+++++++++++++#####"   // C0
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // E0

// The VT100 line-drawing character for the lines and blocks B0..DF (double
// lines as single ones: the set has no double lines), 0 for none.  Where a
// terminal lacks one, the second choice is tried, then ASCII.
struct AcsChoice {
  char first, second;
};
AcsChoice acs_of(unsigned char c) {
  switch (c) {
    case 0xB0:
    case 0xB1: return {'a', 0};  // shades: the checker board
    case 0xB2: return {'0', 0};  // dark shade: solid, else ASCII
    case 0xB3:
    case 0xBA: return {'x', 0};
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB9: return {'u', 0};
    case 0xB7:
    case 0xB8:
    case 0xBB:
    case 0xBF: return {'k', 0};
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xD9: return {'j', 0};
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4: return {'m', 0};
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0: return {'v', 0};
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2: return {'w', 0};
    case 0xC3:
    case 0xC6:
    case 0xC7:
    case 0xCC: return {'t', 0};
    case 0xC4:
    case 0xCD: return {'q', 0};
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8: return {'n', 0};
    case 0xC9:
    case 0xD5:
    case 0xD6:
    case 0xDA: return {'l', 0};
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF: return {'0', 'a'};
    default: return {0, 0};
  }
}

// The VT100 set as most terminals have it, for a forced choice on a
// terminal whose entry does not describe one.
const char vt100_acsc[] = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// The character the terminal draws key with in its line-drawing set, 0 when
// it has none.
char acs_lookup(const std::string& acsc, char key) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == key) return acsc[i + 1];
  return 0;
}

bool name_is_utf8(const char* s) {
  if (!s) return false;
  const char* dot = std::strchr(s, '.');
  const char* cs = dot ? dot + 1 : s;
  return strncasecmp(cs, "utf-8", 5) == 0 || strncasecmp(cs, "utf8", 4) == 0;
}

}  // namespace

bool charset_parse(const char* name, Charset& out) {
  if (!name) return false;
  if (strcasecmp(name, "utf8") == 0 || strcasecmp(name, "utf-8") == 0)
    out = Charset::UTF8;
  else if (strcasecmp(name, "acs") == 0)
    out = Charset::ACS;
  else if (strcasecmp(name, "ascii") == 0)
    out = Charset::ASCII;
  else
    return false;
  return true;
}

bool locale_is_utf8() {
  // The variable that decides LC_CTYPE, as setlocale reads them.
  const char* name = nullptr;
  for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* s = std::getenv(v);
    if (s && *s) {
      name = s;
      break;
    }
  }
  if (!name) return false;  // the C locale
  // Asked of the C library with the program's own locale put back at once,
  // so that nothing else (character classes, case) changes.
  const char* now = setlocale(LC_CTYPE, nullptr);
  std::string saved = now ? now : "C";
  bool utf8;
  if (setlocale(LC_CTYPE, "")) {
    const char* cs = nl_langinfo(CODESET);
    utf8 = cs && (strcasecmp(cs, "UTF-8") == 0 || strcasecmp(cs, "utf8") == 0);
  } else {
    utf8 = name_is_utf8(name);  // not installed here: its name says it
  }
  setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

Charset charset_choose(const char* forced, bool locale_utf8, bool has_acs) {
  Charset c;
  if (charset_parse(forced, c)) return c;
  if (locale_utf8) return Charset::UTF8;
  return has_acs ? Charset::ACS : Charset::ASCII;
}

char cp437_ascii(unsigned char c) { return ascii_of[c]; }

GlyphSet charset_glyphs(Charset cs, const std::string& acsc, const std::string& smacs, const std::string& rmacs) {
  GlyphSet set;
  const bool own = !smacs.empty();
  const std::string map = !acsc.empty() ? acsc : std::string(vt100_acsc);
  if (cs == Charset::ACS) {
    set.on = own ? smacs : "\x1b(0";
    set.off = own ? rmacs : "\x1b(B";
  }
  for (int c = 0; c < 256; ++c) {
    Glyph& g = set.glyph[c];
    g.alt = false;
    if (cs == Charset::UTF8) {
      size_t n = cp437_utf8(static_cast<unsigned char>(c), g.bytes);
      if (n == 0) {
        g.bytes[0] = ' ';
        n = 1;
      }
      g.len = n;
      continue;
    }
    g.bytes[0] = ascii_of[c];
    g.len = 1;
    if (cs != Charset::ACS) continue;
    AcsChoice k = acs_of(static_cast<unsigned char>(c));
    char drawn = k.first ? acs_lookup(map, k.first) : 0;
    if (!drawn && k.second) drawn = acs_lookup(map, k.second);
    if (drawn) {
      g.bytes[0] = drawn;
      g.alt = true;
    }
  }
  return set;
}
