/*
 * Turns a value into text, lets the user edit it on the screen and turns the result back into the
 * value. Each typed edit() prints into a buffer of its own and passes it to run(), which drives
 * the line editor with keys from command_source(). The number editors go through
 * edit_number_text(), which restores the printed text on Esc, and then convert whatever the buffer
 * holds. TagEditor and CodeEditor write to the caller's array only when the answer is not ESCAPED.
 */
#include "editing/editor.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include "platform/console.h"
#include "platform/keycodes.h"
#include "toolkit/eq.h"

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale; bytes from 0x80 up belong to
// none of the three classes.
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_alnum(unsigned char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_punct(unsigned char c) { return c > 0x20 && c < 0x7F && !is_alnum(c); }

// A work buffer with room for what the editor may grow the text to and for
// the whole of the value's text.
std::unique_ptr<char[]> work_buffer(int maxlen, int printed) {
  // The larger of the two lengths plus a NUL: a tag editor of length 3 still gets 5 bytes for a
  // tag of four characters.
  int n = (printed > maxlen ? printed : maxlen) + 1;
  std::unique_ptr<char[]> b(new (std::nothrow) char[n]);
  // The copy loops below stop at a NUL, so the unused part of the buffer must be zero.
  if (b) std::memset(b.get(), 0, static_cast<size_t>(n));
  return b;
}

}  // namespace

// Waits until an event gives a key. Other mouse events and unknown types are dropped and the wait
// goes on.
int eStringEditor::command_source() {
  for (;;) {
    zEvent& e = zEQ.get(EV_ANY, 1);
    switch (e.type) {
      case EV_KEY: return static_cast<uint16_t>(e.code);
      case EV_MOUSE:
        if (e.code == M_RIGHT_UP) return K_ESC;
        break;
      case EV_TIMER:
      case EV_BREAK: return K_ESC;
      default: break;
    }
  }
}

int eStringEditor::edit(int row, int col, char* text, int show, int pos, int key) {
  zEQ.hidemouse();
  disp_showcursor();
  // The qualified name calls the base editor; a plain edit() here would call itself.
  int r = zStringEditor::edit(row, col, text, show, pos, key);
  disp_hidecursor();
  zEQ.showmouse();
  return r;
}

int eStringEditor::run(int row, int col, char* text, int key) {
  // Typing into a field not yet moved in replaces its value: leftover
  // digits of the old one would make a wrong value that looks right.
  start_untouched();
  int p = 0;
  if (key) {
    // The answer of this first pass is dropped; only the cursor position it leaves is used.
    edit(row, col, text, 1, 0, key);
    p = exit_pos;
  }
  int r = edit(row, col, text, 1, p, 0);
  // Any code outside the four known answers counts as ESCAPED, so an unexpected one never stores a
  // value.
  return r < ESCAPED || r > DOWN ? ESCAPED : r;
}

// Numbers: text holds the printed value (capacity size).  Esc reads the
// value's own text again, so the first key of a typed start is cancelled as
// well and the old value comes back, rounded to the printed decimals.
int eStringEditor::edit_number_text(int row, int col, char* text, int size, int key) {
  // The text may grow to maxlen characters and needs a NUL, so a 64-byte buffer serves lengths up
  // to 63.
  if (size < maxlen + 1) return ESCAPED;
  std::unique_ptr<char[]> old(new (std::nothrow) char[size]);
  if (!old) return ESCAPED;
  std::memcpy(old.get(), text, static_cast<size_t>(size));
  int r = run(row, col, text, key);
  // The whole capacity is put back, not just the characters up to the NUL.
  if (r == ESCAPED) std::memcpy(text, old.get(), static_cast<size_t>(size));
  return r;
}

int Freq_editor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch);
  return is_digit(c) || c == '.' || c == ' ';
}

int Freq_editor::edit(int row, int col, double* f, int key) {
  char buf[NUMBER_TEXT] = {};
  // Nine places with five decimals: 145.5 becomes "145.50000", and 51.25 gets one blank at the
  // end.
  std::snprintf(buf, sizeof buf, "%-9.5f", *f);
  int r = edit_number_text(row, col, buf, sizeof buf, key);
  *f = std::atof(buf);
  return r;
}

int Number_editor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch);
  return is_digit(c) || c == ' ' || c == '-' || c == '+';
}

int Number_editor::edit(int row, int col, int* n, int key) {
  char buf[NUMBER_TEXT] = {};
  // Left-aligned and padded to the field's length: 42 in a field of 5 is "42" and three blanks.
  // strtol stops at the first blank.
  std::snprintf(buf, sizeof buf, "%-*d", static_cast<int>(maxlen), *n);
  int r = edit_number_text(row, col, buf, sizeof buf, key);
  // atoi's reading, without its overflow.
  long v = std::strtol(buf, nullptr, 10);
  *n = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  return r;
}

int Double_editor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch);
  return is_digit(c) || c == '.' || c == ' ' || c == '-' || c == '+';
}

// The value is stored even after Esc, from the restored text: with two decimals, 1.239 comes back
// as 1.24. An emptied field reads as 0.
int Double_editor::edit(int row, int col, double* v, int decimals, int key) {
  char buf[NUMBER_TEXT] = {};
  std::snprintf(buf, sizeof buf, "%-*.*f", static_cast<int>(maxlen), decimals, *v);
  int r = edit_number_text(row, col, buf, sizeof buf, key);
  *v = std::atof(buf);
  return r;
}

int Pos_Double_editor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch);
  return is_digit(c) || c == '.' || c == ' ';
}

int Pos_Double_editor::edit(int row, int col, double* v, int decimals, int key) {
  char buf[NUMBER_TEXT] = {};
  std::snprintf(buf, sizeof buf, "%-*.*f", static_cast<int>(maxlen), decimals, *v);
  int r = edit_number_text(row, col, buf, sizeof buf, key);
  *v = std::atof(buf);
  return r;
}

int TagEditor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch) & 0x7F;
  if (!(is_alnum(c) || is_punct(c) || c == ' ')) return 0;
  // These seven signs pass as punctuation above but are refused in a tag.
  return std::strchr("!#%&.;~", c) == nullptr;
}

int TagEditor::convertor(int key, char*, int) {
  int c = key & 0x7F;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return key;
}

int TagEditor::edit(int row, int col, char* tag, int key) {
  auto buf = work_buffer(maxlen, 4);
  if (!buf) return ESCAPED;
  std::snprintf(buf.get(), 5, "%-s", tag);
  int r = run(row, col, buf.get(), key);
  if (r != ESCAPED) {
    int i = 0;
    // A short tag is filled with blanks: "AB" is stored as "AB" and two blanks, always four
    // characters and a NUL.
    for (; i < 4 && buf[i]; ++i) tag[i] = buf[i];
    for (; i < 4; ++i) tag[i] = ' ';
    tag[4] = '\0';
  }
  return r;
}

int CodeEditor::filter(char ch, char*, int) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (is_digit(c) || c == '-' || c == '#' || c == '*') return 1;
  // Lower case is folded for the test alone, so 'd' passes like 'D' and 'e' is refused.
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'D';
}

int CodeEditor::edit(int row, int col, char* code, int key) {
  const int n = maxlen;
  auto buf = work_buffer(n, n);
  if (!buf) return ESCAPED;
  std::snprintf(buf.get(), static_cast<size_t>(n) + 1, "%-*s", n, code);
  int r = run(row, col, buf.get(), key);
  if (r != ESCAPED) {
    // The code ends at the first blank or "-" after the first character.
    for (int i = 1; buf[i]; ++i)
      if (buf[i] == ' ' || buf[i] == '-') {
        buf[i] = '\0';
        break;
      }
    // With a length of 6, "123 5" was cut to "123" above and is stored as "123---". The first
    // character is kept even when it is blank.
    int i = 0;
    for (; i < n && buf[i]; ++i) code[i] = buf[i];
    for (; i < n; ++i) code[i] = '-';
    code[n] = '\0';
  }
  return r;
}
