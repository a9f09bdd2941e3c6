/*
 * Edits a NUL-terminated line in memory that the caller owns. Each key goes through key(), which
 * clears the changed range, clamps the cursor, then moves it, cuts text or passes the character to
 * type(). Every edit moves the terminator along with the tail and keeps len in step with it, so
 * the text is a valid C string between keys. With utf8 set, positions remain byte offsets and
 * next() and prev() find the character borders.
 */
#include "toolkit/line_buffer.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/narrow.h"

// The text is borrowed, not copied, and must be terminated already because len is measured here. A
// max below 0 becomes 0, which leaves no room for typing.
LineBuffer::LineBuffer(char* t, int max, int ins, Flavour f)
    : text(t), len(narrow<int>(std::strlen(t))), maxlen(max < 0 ? 0 : max), insert(ins ? 1 : 0), flavour(f) {}

void LineBuffer::changed(int from, int to) {
  changed_from = from;
  changed_to = to > from ? to : from;
}

// The + 1 carries the terminator. The range is noted before len drops so that it covers the place
// left over: cutting 1 at 1 from "abcd" gives "acd", len 3 and range [1, 4), so the shell blanks
// place 3.
void LineBuffer::remove_at(int i, int n) {
  std::memmove(text + i, text + i + n, static_cast<size_t>(len - i - n + 1));
  changed(i, len);
  len -= n;
}

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The letters of code page 437 beyond ASCII: accented Latin and Greek.
bool cp437_letter(unsigned char c) {
  return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEE && c != 0xEC);
}
}  // namespace

int LineBuffer::next(int i) const {
  if (i >= len) return len;
  ++i;
  while (utf8 && i < len && continuation(text[i])) ++i;
  return i;
}

int LineBuffer::prev(int i) const {
  if (i <= 0) return 0;
  --i;
  while (utf8 && i > 0 && continuation(text[i])) --i;
  return i;
}

// The cursor is left where it was and may now lie beyond len; key() clamps it on the next key.
void LineBuffer::trim() {
  while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
}

namespace {
bool word_start(const char* text, int i) { return i == 0 || (text[i - 1] == ' ' && text[i] != ' '); }
}  // namespace

LineBuffer::Answer LineBuffer::key(int code, Accept accept, void* ctx) {
  changed(0, 0);
  if (cursor < 0) cursor = 0;
  if (cursor > len) cursor = len;
  bool path = flavour == PATH;
  // In overwrite mode Del blanks the character under the cursor, as typing
  // a blank would; the path's Del deletes in either mode.
  if (!insert && code == K_DEL && !path) code = K_SPACE;

  switch (code) {
    case K_BACKSPACE:
    case K_BACKSPACE_CHAR: {
      if (cursor == 0) return USED;
      const int at = prev(cursor), n = cursor - at;
      cursor = at;
      if (insert || path) {
        remove_at(cursor, n);
      } else {
        // A character of several bytes is cut to one, which then becomes the blank. remove_at has
        // already lowered len, so len + n - 1 is the old length.
        if (n > 1) remove_at(cursor + 1, n - 1);
        text[cursor] = ' ';
        changed(cursor, n > 1 ? len + n - 1 : cursor + 1);
      }
      return USED;
    }
    case K_DEL:
      if (cursor < len) remove_at(cursor, next(cursor) - cursor);
      return USED;
    case K_CTRL_HOME:
      if (path) return USED;
      std::memmove(text, text + cursor, static_cast<size_t>(len - cursor) + 1);
      len -= cursor;
      cursor = 0;
      changed(0, len > maxlen ? len : maxlen);
      return USED;
    case K_CTRL_END:
      if (path) return USED;
      text[cursor] = 0;
      len = cursor;
      changed(cursor, maxlen);
      return USED;
    case K_INS: insert = !insert; return USED;
    case K_LEFT:
      if (cursor == 0) return REFUSED;
      cursor = prev(cursor);
      return USED;
    case K_RIGHT:
      if (cursor >= len) return REFUSED;
      cursor = next(cursor);
      return USED;
    case K_HOME: cursor = 0; return USED;
    case K_END: cursor = len; return USED;
    case K_CTRL_LEFT:
      if (path) {
        cursor = 0;
        return USED;
      }
      if (cursor == 0) return REFUSED;
      // Position 0 counts as a word start, which ends the loop. In "ab  cd" the cursor goes from 6
      // to 4, then to 0.
      do --cursor;
      while (!word_start(text, cursor));
      return USED;
    case K_CTRL_RIGHT:
      if (path) {
        cursor = len;
        return USED;
      }
      if (cursor >= len) return REFUSED;
      do ++cursor;
      while (cursor < len && !word_start(text, cursor));
      return USED;
    case K_ENTER:
    case K_UP:
    case K_DOWN:
    case K_ESC: return EXIT;
    default: return type(static_cast<char>(code & 0xFF), accept, ctx);
  }
}

LineBuffer::Answer LineBuffer::type(char c, Accept accept, void* ctx) {
  unsigned char u = static_cast<unsigned char>(c);
  // A given accept replaces both default tests, the one for code page 437 letters included.
  int ok = accept ? accept(ctx, c, text, cursor) : (u >= 0x20 && u <= 0x7E) || (utf8 && cp437_letter(u));
  if (!ok) return REFUSED;
  if (utf8 && u >= 0x80) {
    // The letter goes in as UTF-8, over the whole character under the
    // cursor in overwrite mode.
    char bytes[4];
    const int n = static_cast<int>(cp437_utf8(u, bytes));
    // Only the growth counts against maxlen: with len and maxlen both 10, a two-byte letter over a
    // one-byte one would need 11 and is refused before anything moves.
    const int over = insert || cursor == len ? 0 : next(cursor) - cursor;
    if (len - over + n > maxlen) return REFUSED;
    const int old_len = len;
    std::memmove(text + cursor + n, text + cursor + over, static_cast<size_t>(len - cursor - over) + 1);
    std::memcpy(text + cursor, bytes, static_cast<size_t>(n));
    len += n - over;
    changed(cursor, len > old_len ? len : old_len);
    cursor += n;
    return USED;
  }
  // Cuts the character under the cursor to its first byte, so that the one-byte store below
  // replaces all of it and strands no continuation byte.
  if (utf8 && !insert && cursor < len && next(cursor) - cursor > 1) remove_at(cursor + 1, next(cursor) - cursor - 1);
  if (insert || cursor == len) {
    // A text longer than the field (a wide number) may shrink, never grow.
    if (len >= maxlen) return REFUSED;
    // At the end of the text this moves just the terminator, which is how overwrite mode appends.
    std::memmove(text + cursor + 1, text + cursor, static_cast<size_t>(len - cursor) + 1);
    ++len;
    changed(cursor, len);
  } else {
    changed(cursor, cursor + 1);
  }
  text[cursor++] = c;
  return USED;
}
