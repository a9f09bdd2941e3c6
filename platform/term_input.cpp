#include "term_input.h"
#include <cstring>
#include "console.h"
#include "cp437.h"
#include "keyboard.h"
#include "keycodes.h"
#include "mouse.h"

namespace {

enum { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8 };
enum { ESC = 0x1B };

// Keys without a character and their codes: plain, Shift, Ctrl, Alt.
enum Named {
  // The order is relied on: it indexes named_codes, and F1 to F12 must stay consecutive because
  // the decoders reach them by adding to NK_F1 and the like.
  NK_UP,
  NK_DOWN,
  NK_RIGHT,
  NK_LEFT,
  NK_HOME,
  NK_END,
  NK_INS,
  NK_DEL,
  NK_PGUP,
  NK_PGDN,
  NK_F1,
  NK_F2,
  NK_F3,
  NK_F4,
  NK_F5,
  NK_F6,
  NK_F7,
  NK_F8,
  NK_F9,
  NK_F10,
  NK_F11,
  NK_F12,
  NK_BACKTAB,
  NK_COUNT,
  NK_NONE = -1
};
const uint16_t named_codes[NK_COUNT][4] = {
    {K_UP, K_UP, K_CTRL_UP, K_ALT_UP},
    {K_DOWN, K_DOWN, K_CTRL_DOWN, K_ALT_DOWN},
    {K_RIGHT, K_RIGHT, K_CTRL_RIGHT, K_ALT_RIGHT},
    {K_LEFT, K_LEFT, K_CTRL_LEFT, K_ALT_LEFT},
    {K_HOME, K_HOME, K_CTRL_HOME, K_ALT_HOME},
    {K_END, K_END, K_CTRL_END, K_ALT_END},
    {K_INS, K_INS, K_CTRL_INS, K_ALT_INS},
    {K_DEL, K_DEL, K_CTRL_DEL, K_ALT_DEL},
    {K_PGUP, K_PGUP, K_CTRL_PGUP, K_ALT_PGUP},
    {K_PGDN, K_PGDN, K_CTRL_PGDN, K_ALT_PGDN},
    {0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},
    {K_F11, K_SHIFT_F11, K_CTRL_F11, K_ALT_F11},
    {K_F12, K_SHIFT_F12, K_CTRL_F12, K_ALT_F12},
    {K_SHIFT_TAB, K_SHIFT_TAB, 0x9400, 0xA500},
};

int kf_flags(int mods) {
  int f = 0;
  if (mods & MOD_SHIFT) f |= KF_LSHIFT;
  if (mods & (MOD_ALT | MOD_META)) f |= KF_ALT;
  if (mods & MOD_CTRL) f |= KF_CTRL;
  return f;
}

// The modifier parameter of xterm-style sequences: 1 + bits.
int mods_of(int param) { return param > 1 ? (param - 1) & 0x0F : 0; }

void emit_key(std::vector<TermEvent>& out, uint16_t code, int shift) {
  TermEvent e;
  e.kind = TermEvent::KEY;
  e.code = code;
  e.shift = shift;
  out.push_back(e);
}

void emit_named(std::vector<TermEvent>& out, int nk, int mods) {
  if (nk < 0 || nk >= NK_COUNT) return;
  const uint16_t* c = named_codes[nk];
  // A key has one code per column, so with several modifiers Alt wins over Ctrl and Ctrl over
  // Shift. The flags still report them all: Ctrl+Shift+Up sends K_CTRL_UP with both flags.
  uint16_t code = (mods & (MOD_ALT | MOD_META)) ? c[3] : (mods & MOD_CTRL) ? c[2] : (mods & MOD_SHIFT) ? c[1] : c[0];
  int flags = kf_flags(mods);
  if (nk == NK_BACKTAB) flags |= KF_LSHIFT;
  emit_key(out, code, flags);
}

// The test of c comes first because strchr would find the string's closing zero byte for c == 0.
bool us_shifted(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c && std::strchr("~!@#$%^&*()_+{}|:\"<>?", c)); }

// Alt with a key that has a character: the scan code alone, the digit row
// as the BIOS numbers it (Alt+1 0x7800 ... Alt+= 0x8300).
uint16_t alt_code(unsigned char c) {
  switch (c) {
    case 0x0D: return 0x1C00;
    case 0x08:
    case 0x7F: return 0x0E00;
    case 0x09: return 0xA500;
    case ESC: return 0x0100;
    case ' ': return K_SPACE;
    default: break;
  }
  if (c >= 1 && c <= 26) return static_cast<uint16_t>(us_scan_code(static_cast<unsigned char>('a' + c - 1)) << 8);
  if (uint16_t k = alt_key_code(c)) return k;
  int sc = us_scan_code(c);
  if (sc >= 0x02 && sc <= 0x0D) return static_cast<uint16_t>((0x78 + sc - 0x02) << 8);
  return static_cast<uint16_t>(sc << 8);
}

// Ctrl with a key that has a character, 0 when the BIOS has no code for it.
uint16_t ctrl_code(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(us_scan_code(c) << 8 | (c & 0x1F));
  switch (c) {
    case '2':
    case '@':
    case ' ': return 0x0300;
    case '[': return 0x1A1B;
    case '\\': return 0x2B1C;
    case ']': return 0x1B1D;
    case '6':
    case '^': return 0x071E;
    case '-':
    case '_': return 0x0C1F;
    case 0x0D: return K_CTRL_ENTER;
    case 0x08:
    case 0x7F: return 0x0E7F;
    case 0x09: return 0x9400;
    case ESC: return K_ESC;
    default: return 0;
  }
}

// A byte as the terminal sends it for a plain key press.
void emit_byte(std::vector<TermEvent>& out, unsigned char c) {
  if (c == 0) {
    emit_key(out, 0x0300, KF_CTRL);  // Ctrl+Space, Ctrl+@
    return;
  }
  uint16_t code = ascii_key_code(c);
  if (!code) return;
  int flags = 0;
  // Backspace, Tab, Enter and Esc have keys of their own, so their bytes don't imply that Ctrl is
  // held.
  if (c < 0x20 && c != 0x08 && c != 0x09 && c != 0x0D && c != ESC)
    flags = KF_CTRL;
  else if (us_shifted(c))
    flags = KF_LSHIFT;
  emit_key(out, code, flags);
}

// A character (Unicode) with modifiers, from ESC-prefixed Alt keys and the
// CSI u and modifyOtherKeys forms.
void emit_char(std::vector<TermEvent>& out, unsigned u, int mods) {
  int flags = kf_flags(mods);
  if (u >= 0x80) {
    int c = u <= 0x10FFFF ? cp437_from_unicode(static_cast<char32_t>(u)) : -1;
    // Characters of the control-range glyphs would read as Ctrl keys.
    if (c < 0x80 || (mods & (MOD_ALT | MOD_META | MOD_CTRL))) return;
    emit_key(out, static_cast<uint16_t>(c), flags);
    return;
  }
  unsigned char c = u;
  if (mods & (MOD_ALT | MOD_META)) {
    uint16_t code = alt_code(c);
    if (!code) return;
    if (us_shifted(c)) flags |= KF_LSHIFT;
    if (c >= 1 && c <= 26 && c != 0x08 && c != 0x09 && c != 0x0D) flags |= KF_CTRL;
    emit_key(out, code, flags);
    return;
  }
  if (mods & MOD_CTRL) {
    if (uint16_t code = ctrl_code(c)) {
      emit_key(out, code, flags);
      return;
    }
  }
  if ((mods & MOD_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c < 0x20 || c == 0x7F) {
    uint16_t code = c == 0 ? 0x0300 : ascii_key_code(c);
    if (code) emit_key(out, code, flags);
    return;
  }
  uint16_t code = ascii_key_code(c);
  if (!code) return;
  if (us_shifted(c)) flags |= KF_LSHIFT;
  emit_key(out, code, flags);
}

// Keys of the ESC [ n ~ family (xterm, vt220, rxvt, Linux console).
int tilde_key(int n, int& extra_mods) {
  extra_mods = 0;
  switch (n) {
    case 1:
    case 7: return NK_HOME;
    case 2: return NK_INS;
    case 3: return NK_DEL;
    case 4:
    case 8: return NK_END;
    case 5: return NK_PGUP;
    case 6: return NK_PGDN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return NK_F1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return NK_F6 + n - 17;
    case 23: return NK_F11;
    case 24: return NK_F12;
    default: break;
  }
  // rxvt and the Linux console send Shift+F3..F10 as the vt220's F13..F20.
  static const int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  // The position in the list gives the key: 31 is at index 4, so it is F3 + 4 = F7, with Shift
  // handed back in extra_mods.
  for (int i = 0; i < 8; ++i)
    if (shifted[i] == n) {
      extra_mods = MOD_SHIFT;
      return NK_F3 + i;
    }
  return NK_NONE;
}

// The keys a final byte names alike after CSI and SS3 (ESC [ A, ESC O A,
// ESC [ 1 ; 5 A ...).
int final_key(unsigned char fin) {
  static const struct {
    unsigned char fin;
    int key;
  } keys[] = {{'A', NK_UP},  {'B', NK_DOWN}, {'C', NK_RIGHT}, {'D', NK_LEFT}, {'H', NK_HOME},
              {'F', NK_END}, {'P', NK_F1},   {'Q', NK_F2},    {'R', NK_F3},   {'S', NK_F4}};
  for (const auto& k : keys)
    if (k.fin == fin) return k.key;
  return NK_NONE;
}

// rxvt's arrows with a modifier, a..d: Shift after CSI, Ctrl after SS3.
int rxvt_arrow(unsigned char fin) {
  static const int arrows[] = {NK_UP, NK_DOWN, NK_RIGHT, NK_LEFT};
  return fin >= 'a' && fin <= 'd' ? arrows[fin - 'a'] : NK_NONE;
}

}  // namespace

// The names term_info_load asks terminfo for, with the code and flags each stands for. Shifted
// arrows and editing keys keep the plain code and differ only in the flag, as in named_codes.
const TermKeyCap term_key_caps[] = {
    {"kcuu1", K_UP, 0},
    {"kcud1", K_DOWN, 0},
    {"kcub1", K_LEFT, 0},
    {"kcuf1", K_RIGHT, 0},
    {"khome", K_HOME, 0},
    {"kend", K_END, 0},
    {"kich1", K_INS, 0},
    {"kdch1", K_DEL, 0},
    {"kpp", K_PGUP, 0},
    {"knp", K_PGDN, 0},
    {"kcbt", K_SHIFT_TAB, KF_LSHIFT},
    {"kent", K_ENTER, 0},
    {"kf1", K_F1, 0},
    {"kf2", K_F2, 0},
    {"kf3", K_F3, 0},
    {"kf4", K_F4, 0},
    {"kf5", K_F5, 0},
    {"kf6", K_F6, 0},
    {"kf7", K_F7, 0},
    {"kf8", K_F8, 0},
    {"kf9", K_F9, 0},
    {"kf10", K_F10, 0},
    {"kf11", K_F11, 0},
    {"kf12", K_F12, 0},
    {"kUP", K_UP, KF_LSHIFT},
    {"kDN", K_DOWN, KF_LSHIFT},
    {"kLFT", K_LEFT, KF_LSHIFT},
    {"kRIT", K_RIGHT, KF_LSHIFT},
    {"kHOM", K_HOME, KF_LSHIFT},
    {"kEND", K_END, KF_LSHIFT},
    {"kIC", K_INS, KF_LSHIFT},
    {"kDC", K_DEL, KF_LSHIFT},
    {"kNXT", K_PGDN, KF_LSHIFT},
    {"kPRV", K_PGUP, KF_LSHIFT},
    {"kUP5", K_CTRL_UP, KF_CTRL},
    {"kDN5", K_CTRL_DOWN, KF_CTRL},
    {"kLFT5", K_CTRL_LEFT, KF_CTRL},
    {"kRIT5", K_CTRL_RIGHT, KF_CTRL},
    {"kHOM5", K_CTRL_HOME, KF_CTRL},
    {"kEND5", K_CTRL_END, KF_CTRL},
    {"kIC5", K_CTRL_INS, KF_CTRL},
    {"kDC5", K_CTRL_DEL, KF_CTRL},
    {"kNXT5", K_CTRL_PGDN, KF_CTRL},
    {"kPRV5", K_CTRL_PGUP, KF_CTRL},
    {"kUP3", K_ALT_UP, KF_ALT},
    {"kDN3", K_ALT_DOWN, KF_ALT},
    {"kLFT3", K_ALT_LEFT, KF_ALT},
    {"kRIT3", K_ALT_RIGHT, KF_ALT},
    {"kHOM3", K_ALT_HOME, KF_ALT},
    {"kEND3", K_ALT_END, KF_ALT},
    {"kIC3", K_ALT_INS, KF_ALT},
    {"kDC3", K_ALT_DEL, KF_ALT},
    {"kNXT3", K_ALT_PGDN, KF_ALT},
    {"kPRV3", K_ALT_PGUP, KF_ALT},
};
const size_t term_key_caps_count = sizeof term_key_caps / sizeof term_key_caps[0];

TermInput::TermInput(int esc_delay_ms) : esc_delay_(esc_delay_ms > 0 ? esc_delay_ms : 25) {}

void TermInput::set_key_strings(const std::vector<TermKeyString>& keys) {
  keys_.clear();
  // Only escape sequences; single bytes (Backspace as ^H or DEL) are known anyway.
  for (const auto& k : keys)
    if (k.seq.size() >= 2 && k.seq.size() <= MAX_SEQ && static_cast<unsigned char>(k.seq[0]) == ESC) keys_.push_back(k);
}

void TermInput::set_esc_delay(int ms) { esc_delay_ = ms > 0 ? ms : 25; }

// Drops a half-read sequence and forgets the held buttons without sending events. The key strings
// and the Esc delay stay.
void TermInput::reset() {
  len_ = 0;
  skipping_ = false;
  mouse_buttons_ = 0;
  held_inside_ = 0;
}

long TermInput::delay() const {
  // A lone Esc must answer quickly; the rest of a sequence that has begun
  // may come a little later over a slow link.
  if (len_ == 1 && buf_[0] == ESC) return esc_delay_;
  // Four times the Esc delay but at least 100 ms: a delay of 25 gives 100, one of 50 gives 200.
  return esc_delay_ * 4 > 100 ? esc_delay_ * 4 : 100;
}

void TermInput::feed(const void* data, size_t n, long now_ms, std::vector<TermEvent>& out) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) push(p[i], now_ms, out);
}

void TermInput::tick(long now_ms, std::vector<TermEvent>& out) {
  if (len_ && now_ms - last_ms_ >= delay()) expire(out);
}

int TermInput::next_timeout(long now_ms) const {
  if (!len_) return -1;
  long left = last_ms_ + delay() - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

void TermInput::push(unsigned char b, long now_ms, std::vector<TermEvent>& out) {
  if (skipping_ && now_ms - last_ms_ >= delay()) skipping_ = false;  // it ended unseen
  if (skipping_) {
    last_ms_ = now_ms;
    // While the tail of an overlong sequence is skipped, parameter and intermediate bytes vanish,
    // and a final byte vanishes and ends the skipping. Another byte, such as a new Esc, ends it
    // too but is then read as input.
    if (b >= 0x20 && b <= 0x3F) return;
    skipping_ = false;
    if (b >= 0x40 && b <= 0x7E) return;
  }
  // An Esc that waited out its delay was the Esc key, unless what follows
  // is plainly the rest of a sequence that came in two pieces.
  if (len_ == 1 && buf_[0] == ESC && now_ms - last_ms_ >= esc_delay_ && b != '[' && b != 'O') expire(out);
  if (len_ >= sizeof buf_) len_ = 0;
  buf_[len_++] = b;
  last_ms_ = now_ms;
  drain(out);
}

void TermInput::drain(std::vector<TermEvent>& out) {
  while (len_) {
    // parse answers how many bytes it used, with or without an event, or 0 when it needs more.
    // Returning 0 for input that can never be completed would hold up what follows until the delay
    // expires it.
    size_t n = parse(out);
    if (!n) break;
    if (n > len_) n = len_;
    std::memmove(buf_, buf_ + n, len_ - n);
    len_ -= n;
  }
}

void TermInput::expire(std::vector<TermEvent>& out) {
  // Runs when no more bytes came in time. An unfinished UTF-8 character doesn't start with Esc and
  // is just dropped.
  if (len_ >= 1 && buf_[0] == ESC && len_ <= 3) {
    if (len_ == 1) {
      emit_key(out, K_ESC, 0);
    } else if (buf_[1] == ESC) {
      emit_key(out, K_ESC, 0);
      if (len_ == 2)
        emit_key(out, K_ESC, 0);
      else
        emit_char(out, buf_[2], MOD_ALT);
    } else if (len_ == 2) {
      emit_char(out, buf_[1], MOD_ALT);  // Alt+[ or Alt+O
    }
  }
  // Anything longer is a sequence cut short: dropped whole.
  len_ = 0;
}

size_t TermInput::parse(std::vector<TermEvent>& out) {
  unsigned char c = buf_[0];
  if (c == ESC) {
    if (len_ < 2) return 0;
    unsigned char b = buf_[1];
    if (b == '[' || b == 'O') return parse_escape(1, false, out);
    if (b == ESC) {
      if (len_ < 3) return 0;
      // A second Esc before a sequence means Alt with that key. Otherwise the first Esc is a key
      // by itself, and the second stays in the buffer to be read with what follows.
      if (buf_[2] == '[' || buf_[2] == 'O') return parse_escape(2, true, out);
      emit_key(out, K_ESC, 0);
      return 1;
    }
    // Two-byte terminfo strings must be tried before the Alt reading, or such a key would arrive
    // as Alt plus a character.
    if (lookup(0, 2, false, out)) return 2;
    if (b >= 0x80) return 1;  // no Alt code: the character comes alone
    // Only the Esc is used up; the next round of drain then finds 0x03 at the front and reports
    // the break.
    if (b == 0x03) return 1;  // Alt+Ctrl+C is still the break
    emit_char(out, b, MOD_ALT);
    return 2;
  }
  if (c == 0x03) {
    TermEvent e;
    e.kind = TermEvent::BREAK;
    out.push_back(e);
    return 1;
  }
  if (c < 0x80) {
    emit_byte(out, c);
    return 1;
  }
  return parse_utf8(out);
}

size_t TermInput::parse_utf8(std::vector<TermEvent>& out) {
  unsigned char c = buf_[0];
  size_t need = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (!need) return 1;
  for (size_t k = 1; k < len_ && k < need; ++k)
    if ((buf_[k] & 0xC0) != 0x80) return k;  // broken: drop what came before
  if (len_ < need) return 0;
  char32_t u;
  if (utf8_decode(reinterpret_cast<const char*>(buf_), need, &u))
    emit_char(out, static_cast<unsigned>(u), 0);  // else overlong or a surrogate
  return need;
}

bool TermInput::lookup(size_t from, size_t to, bool alt, std::vector<TermEvent>& out) const {
  size_t n = to - from;
  for (const auto& k : keys_) {
    if (k.seq.size() != n || std::memcmp(k.seq.data(), buf_ + from, n) != 0) continue;
    uint16_t code = k.code;
    int shift = k.shift;
    if (alt) {
      shift |= KF_ALT;
      // The matched string gives the code without Alt, so its row is found by the plain, Shift or
      // Ctrl code and the Alt column taken. A key in no row keeps its code and gets only the flag.
      for (int i = 0; i < NK_COUNT; ++i)
        if (named_codes[i][0] == code || named_codes[i][1] == code || named_codes[i][2] == code) {
          code = named_codes[i][3];
          break;
        }
    }
    emit_key(out, code, shift);
    return true;
  }
  return false;
}

size_t TermInput::parse_escape(size_t at, bool alt, std::vector<TermEvent>& out) {
  const size_t start = at - 1;  // the Esc that opens the sequence
  const bool csi = buf_[at] == '[';
  const int amod = alt ? MOD_ALT : 0;
  size_t i = at + 1;
  if (i >= len_) return 0;
  if (csi && buf_[i] == '[') {  // Linux console: ESC [ [ A .. E are F1 .. F5
    if (i + 1 >= len_) return 0;
    unsigned char f = buf_[i + 1];
    if (!lookup(start, i + 2, alt, out) && f >= 'A' && f <= 'E') emit_named(out, NK_F1 + f - 'A', amod);
    return i + 2;
  }
  if (csi && buf_[i] == 'M') {  // mouse report without SGR: three raw bytes
    if (i + 4 > len_) return 0;
    mouse(buf_[i + 1] - 32, buf_[i + 2] - 32, buf_[i + 3] - 32, false, true, out);
    return i + 4;
  }
  size_t j = i;
  for (; j < len_; ++j) {
    unsigned char c = buf_[j];
    if (c >= 0x30 && c <= 0x3F) continue;                        // parameters
    if (c >= 0x20 && c <= 0x2F && !(csi && c == '$')) continue;  // intermediates
    break;
  }
  if (j == len_) {
    if (len_ >= MAX_SEQ) {  // far too long: drop it and the rest of it
      skipping_ = true;
      return len_;
    }
    return 0;
  }
  unsigned char fin = buf_[j];
  if ((fin < 0x40 || fin > 0x7E) && !(csi && fin == '$')) return j;  // cut off by a stray byte
  size_t n = j + 1;
  if (lookup(start, n, alt, out)) return n;

  char prefix = 0;
  int p[8] = {0};
  int np = 0;
  bool bad = false, sub = false;
  for (size_t k = i; k < j; ++k) {
    unsigned char c = buf_[k];
    if (k == i && (c == '<' || c == '=' || c == '>' || c == '?')) {
      prefix = static_cast<char>(c);
    } else if (c >= '0' && c <= '9') {
      if (np == 0) np = 1;
      if (!sub && p[np - 1] < 100000) p[np - 1] = p[np - 1] * 10 + (c - '0');
    } else if (c == ';') {
      if (np == 0) np = 1;
      if (np < 8)
        p[np++] = 0;
      else
        bad = true;
      sub = false;
    } else if (c == ':') {
      if (np == 0) np = 1;
      sub = true;  // sub-parameters are not needed
    } else {
      bad = true;
    }
  }
  if (bad) return n;
  if (csi)
    decode_csi(prefix, p, np, fin, alt, out);
  else if (!prefix)
    decode_ss3(p, np, fin, alt, out);
  return n;
}

void TermInput::decode_csi(char prefix, const int* p, int np, unsigned char fin, bool alt,
                           std::vector<TermEvent>& out) {
  if (prefix == '<') {
    if ((fin == 'M' || fin == 'm') && np >= 3) mouse(p[0], p[1], p[2], fin == 'm', false, out);
    return;
  }
  if (prefix) return;
  int mods = (np >= 2 ? mods_of(p[1]) : 0) | (alt ? MOD_ALT : 0);
  if (int nk = final_key(fin); nk != NK_NONE) {
    emit_named(out, nk, mods);
    return;
  }
  if (int nk = rxvt_arrow(fin); nk != NK_NONE) {
    if (np == 0) emit_named(out, nk, mods | MOD_SHIFT);
    return;
  }
  switch (fin) {
    case 'Z': emit_named(out, NK_BACKTAB, mods); return;
    case 'u':  // CSI u: character ; modifiers
      if (np >= 1) emit_char(out, static_cast<unsigned>(p[0]), mods);
      return;
    case '~':
    case '^':
    case '$':
    case '@': {
      int n = np ? p[0] : 0;
      if (fin == '~' && n == 27 && np >= 3) {  // modifyOtherKeys: 27 ; modifiers ; character
        emit_char(out, static_cast<unsigned>(p[2]), mods);
        return;
      }
      if (fin == '^') mods |= MOD_CTRL;  // rxvt forms
      if (fin == '$') mods |= MOD_SHIFT;
      if (fin == '@') mods |= MOD_CTRL | MOD_SHIFT;
      int extra;
      int nk = tilde_key(n, extra);
      if (nk != NK_NONE) emit_named(out, nk, mods | extra);
      return;
    }
    default: return;
  }
}

void TermInput::decode_ss3(const int* p, int np, unsigned char fin, bool alt, std::vector<TermEvent>& out) {
  int mods = (np == 1 ? mods_of(p[0]) : np >= 2 ? mods_of(p[1]) : 0) | (alt ? MOD_ALT : 0);
  int nk = final_key(fin);
  if (nk == NK_NONE && (nk = rxvt_arrow(fin)) != NK_NONE) mods |= MOD_CTRL;
  if (nk != NK_NONE) {
    emit_named(out, nk, mods);
    return;
  }
  if (fin == 'M') {  // keypad Enter
    emit_char(out, 0x0D, mods);
    return;
  }
  // The keypad in application mode.
  static const char keypad[] = "*+,-./0123456789";  // j .. y
  if (fin >= 'j' && fin <= 'y')
    emit_char(out, static_cast<unsigned char>(keypad[fin - 'j']), mods);
  else if (fin == 'X')
    emit_char(out, '=', mods);
}

// b holds the button in its low two bits, then flags: 4 Shift, 8 Alt, 16 Ctrl, 32 motion, 64
// wheel. x and y count from 1. The held buttons are kept between reports, because a drag or
// release is judged by where its press was.
void TermInput::mouse(int b, int x, int y, bool release, bool legacy, std::vector<TermEvent>& out) {
  if (b < 0 || x < 1 || y < 1) return;
  if (b & 128) return;  // extra buttons
  // Beside the 80x25 screen of a larger terminal a press hits nothing, and
  // so do its drag and release; a drag begun on the screen goes on at the
  // nearest cell.
  const bool outside = x > DISP_COLS || y > DISP_ROWS;
  auto place = [&](TermEvent& e, bool nowhere) {
    if (nowhere) {
      // One past the last column and row, a place no cell has.
      e.col = DISP_COLS;
      e.row = DISP_ROWS;
    } else {
      // Turns the 1-based column into a 0-based one and holds it on the screen: on 80 columns, 1
      // becomes 0 and 100 becomes 79.
      e.col = x - 1 < DISP_COLS - 1 ? x - 1 : DISP_COLS - 1;
      e.row = y - 1 < DISP_ROWS - 1 ? y - 1 : DISP_ROWS - 1;
    }
    e.shift = ((b & 4) ? KF_LSHIFT : 0) | ((b & 8) ? KF_ALT : 0) | ((b & 16) ? KF_CTRL : 0);
  };
  if (b & 64) {                                      // the wheel: one notch a report, no release
    if ((b & 3) > 1 || release || (b & 32)) return;  // sideways, or not a notch
    TermEvent e;
    e.kind = TermEvent::WHEEL;
    // 64 gives -1 and 65 gives 1; 66 and 67 are the sideways notches already dropped.
    e.wheel = (b & 1) ? 1 : -1;
    place(e, outside);
    out.push_back(e);
    return;
  }
  int btn = b & 3;
  int bit = btn == 0 ? MSM_LEFT : btn == 1 ? MSM_MIDDLE : btn == 2 ? MSM_RIGHT : 0;
  // Kept because a release clears its bit below, yet the event must still count as the end of a
  // drag begun on the screen.
  const int before = mouse_buttons_;
  if (b & 32) {  // motion: the button held, or none
    if (bit)
      mouse_buttons_ |= bit;
    else
      mouse_buttons_ = 0;
  } else if (release || !bit) {
    // The old reports say only "released", not which.
    if (bit && !legacy)
      mouse_buttons_ &= ~bit;
    else
      mouse_buttons_ = 0;
  } else {
    mouse_buttons_ |= bit;
    if (!outside) held_inside_ |= bit;
  }
  // A press at column 40 dragged to column 100 has its bit in held_inside_ and is placed at the
  // edge; a press made at column 100 hits nothing.
  const bool nowhere = outside && !(held_inside_ & (before | mouse_buttons_));
  // Only after nowhere is worked out: clearing released buttons sooner would send the release of
  // such a drag off the screen.
  held_inside_ &= mouse_buttons_;
  TermEvent e;
  e.kind = TermEvent::MOUSE;
  e.buttons = mouse_buttons_;
  place(e, nowhere);
  out.push_back(e);
}
