/*
 * Reads the terminfo entry once per run and copies the wanted capabilities into a TermInfo,
 * stripped of padding marks. Each later call queries the same loaded entry again, whatever fd it
 * is given.
 */
#include "term_info.h"
#include <term.h>

std::string term_info_strip(const char* s) {
  std::string r;
  // tigetstr answers null for an absent capability and -1 for a name that is no string; both
  // become "".
  if (!s || s == (const char*)-1) return r;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* e = p + 2;
      while (*e && *e != '>') ++e;
      // A "$<" without its '>' is kept as ordinary text.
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

// The writer sends the ANSI forms: an ability counts only where the entry
// has exactly that form.
TermAbilities abilities_of_entry() {
  TermAbilities a;
  // tigetflag gives -1 for a name that is no flag, hence the > 0.
  a.bce = tigetflag(const_cast<char*>("bce")) > 0;
  a.scroll_region = str_cap("csr") == "\x1b[%i%p1%d;%p2%dr" && str_cap("ind") == "\n" && str_cap("ri") == "\x1bM";
  a.insert_lines = str_cap("il") == "\x1b[%p1%dL" && str_cap("dl") == "\x1b[%p1%dM";
  a.erase_cells = str_cap("ech") == "\x1b[%p1%dX";
  a.erase_line = str_cap("el") == "\x1b[K";
  return a;
}
bool loaded = false;
bool load_ok = false;
}  // namespace

TermInfo term_info_load(int fd) {
  TermInfo ti;
  if (!loaded) {
    // setupterm keeps its entry for the whole run; once is enough.
    int err = 0;
    load_ok = setupterm(nullptr, fd, &err) == 0 && err == 1;
    // Set after a failure too, so a failed load isn't tried again.
    loaded = true;
  }
  if (!load_ok) return ti;
  ti.found = true;
  int n = tigetnum(const_cast<char*>("colors"));
  ti.colors = n > 0 ? n : 0;
  for (size_t i = 0; i < term_key_caps_count; ++i) {
    std::string s = str_cap(term_key_caps[i].name);
    // Keys the entry lacks are left out, so no empty string reaches the matcher.
    if (!s.empty()) ti.keys.push_back({s, term_key_caps[i].code, term_key_caps[i].shift});
  }
  ti.smcup = str_cap("smcup");
  ti.rmcup = str_cap("rmcup");
  ti.smkx = str_cap("smkx");
  ti.cup = !str_cap("cup").empty();
  ti.acsc = str_cap("acsc");
  ti.smacs = str_cap("smacs");
  ti.rmacs = str_cap("rmacs");
  ti.enacs = str_cap("enacs");
  ti.rmkx = str_cap("rmkx");
  ti.abilities = abilities_of_entry();
  return ti;
}
