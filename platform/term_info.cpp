#include "term_info.h"
#include <term.h>
#include <cstdlib>

std::string term_info_strip(const char* s) {
  std::string r;
  if (!s || s == reinterpret_cast<const char*>(-1)) return r;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* e = p + 2;
      while (*e && *e != '>') ++e;
      if (*e == '>') {
        p = e;
        continue;
      }
    }
    r += *p;
  }
  return r;
}

namespace {
std::string str_cap(const char* name) { return term_info_strip(tigetstr(const_cast<char*>(name))); }
bool flag_cap(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// A capability with its parameters filled in, padding left out.
std::string with_params(const char* name, long a, long b = 0, long c = 0, long d = 0) {
  const std::string s = str_cap(name);
  if (s.empty()) return s;
  return term_info_strip(tiparm(s.c_str(), a, b, c, d));
}

// The writer sends the ANSI forms: an ability counts only where the entry
// has exactly that form.
TermAbilities abilities_of_entry() {
  TermAbilities a;
  a.bce = flag_cap("bce");
  a.scroll_region = str_cap("csr") == "\x1b[%i%p1%d;%p2%dr" && str_cap("ind") == "\n" && str_cap("ri") == "\x1bM";
  a.insert_lines = str_cap("il") == "\x1b[%p1%dL" && str_cap("dl") == "\x1b[%p1%dM";
  a.erase_cells = str_cap("ech") == "\x1b[%p1%dX";
  a.erase_line = str_cap("el") == "\x1b[K";
  a.relative_moves = str_cap("cud") == "\x1b[%p1%dB" && str_cap("cuu") == "\x1b[%p1%dA" &&
                     str_cap("cuf") == "\x1b[%p1%dC" && str_cap("cub") == "\x1b[%p1%dD" && str_cap("cud1") == "\n" &&
                     str_cap("cub1") == "\b" && str_cap("cr") == "\r";
  a.cursor_visibility = str_cap("civis").find("\x1b[?25l") != std::string::npos &&
                        str_cap("cnorm").find("\x1b[?25h") != std::string::npos;
  static const struct {
    const char* cap;
    const char* ansi;
    int look;
  } looks[] = {{"bold", "\x1b[1m", LOOK_BOLD},
               {"dim", "\x1b[2m", LOOK_DIM},
               {"smul", "\x1b[4m", LOOK_UNDERLINE},
               {"blink", "\x1b[5m", LOOK_BLINK},
               {"rev", "\x1b[7m", LOOK_REVERSE}};
  a.looks = 0;
  for (const auto& l : looks)
    if (str_cap(l.cap) == l.ansi) a.looks |= l.look;
  // Every look is ended by the reset, the one sequence that ends them all.
  if (str_cap("sgr0").find("\x1b[m") == std::string::npos && str_cap("sgr0").find("\x1b[0m") == std::string::npos)
    a.looks = 0;
  return a;
}

// The entry's colours are the ANSI codes: 30-37 and 40-47, with 90-97 and
// 38;5;n beyond them where it has that many.
bool ansi_colours(int colors) {
  const std::string red = with_params("setaf", 1);
  if (colors < 8 || (red != "\x1b[31m" && red != "\x1b[38;5;1m")) return false;
  if (colors >= 256) return with_params("setaf", 19) == "\x1b[38;5;19m" && with_params("setab", 19) == "\x1b[48;5;19m";
  return true;
}

std::string loaded_term;
bool loaded = false;
bool load_ok = false;
}  // namespace

TermInfo term_info_load(int fd) {
  TermInfo ti;
  const char* term = std::getenv("TERM");
  const std::string name = term ? term : "";
  if (!loaded || name != loaded_term) {
    // setupterm keeps its entry for the whole run; again only for another
    // type.
    if (loaded && cur_term) del_curterm(cur_term);
    int err = 0;
    load_ok = setupterm(nullptr, fd, &err) == 0 && err == 1;
    loaded = true;
    loaded_term = name;
  }
  if (!load_ok) return ti;
  ti.found = true;
  int n = tigetnum(const_cast<char*>("colors"));
  ti.colors = n > 0 ? n : 0;
  ti.ansi_colours = ansi_colours(ti.colors);
  ti.direct = flag_cap("RGB") || ti.colors >= 1 << 24;
  ti.mouse = !str_cap("kmous").empty();
  for (size_t i = 0; i < term_key_caps_count; ++i) {
    std::string s = str_cap(term_key_caps[i].name);
    if (!s.empty()) ti.keys.push_back({s, term_key_caps[i].code, term_key_caps[i].shift});
  }
  ti.smcup = str_cap("smcup");
  ti.rmcup = str_cap("rmcup");
  ti.smkx = str_cap("smkx");
  ti.rmkx = str_cap("rmkx");
  ti.smam = str_cap("smam");
  ti.rmam = str_cap("rmam");
  const std::string cup = str_cap("cup");
  ti.cup = !cup.empty();
  ti.ansi_cup = cup == "\x1b[%i%p1%d;%p2%dH";
  ti.acsc = str_cap("acsc");
  ti.smacs = str_cap("smacs");
  ti.rmacs = str_cap("rmacs");
  ti.enacs = str_cap("enacs");
  ti.abilities = abilities_of_entry();
  // The palette entries nearest the PC's colours made exact where the
  // terminal can change its colours; one that cannot keeps the nearest.
  // In thousandths, rounded up so that the terminal's own scaling comes
  // back to the same byte.
  if (ti.colors >= 256 && flag_cap("ccc") && !str_cap("initc").empty() && !str_cap("oc").empty()) {
    for (int i = 0; i < 16; ++i) {
      long v[3];
      for (int k = 0; k < 3; ++k) v[k] = (vga_rgb[i][k] * 1000L + 254) / 255;
      ti.vga_palette += with_params("initc", vga_nearest256[i], v[0], v[1], v[2]);
    }
    ti.palette_back = str_cap("oc");
  }
  return ti;
}
