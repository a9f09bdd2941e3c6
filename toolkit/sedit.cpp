#include "sedit.h"
#include <cstring>
#include <new>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "platform/test_faults.h"
#include "toolkit/line_buffer.h"
#include "platform/narrow.h"

namespace {
char* new_buffer(int n) {
  if (fault_due(test_faults.editor_copies)) return nullptr;
  return new (std::nothrow) char[n];
}

void refuse() { sound_beep(1000); }
}  // namespace

zStringEditor::zStringEditor(int max, int ins) {
  maxlen = max < 0 ? 0 : max;
  insert = static_cast<int16_t>(ins ? 1 : 0);
  saved.reset(new_buffer(maxlen + 1));
  saved_size = saved ? maxlen + 1 : 0;
  status = static_cast<int16_t>(saved ? 0 : 8);
  if (saved) saved[0] = 0;
}

zStringEditor::~zStringEditor() = default;

int zStringEditor::command_source() { return bioskey(0); }

int zStringEditor::filter(char c, char*, int) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7E;
}

int zStringEditor::convertor(int key, char*, int) { return key; }

namespace {
int accept_hook(void* ctx, char c, char* text, int pos) {
  return (static_cast<zStringEditor*>(ctx))->filter(c, text, pos);
}

// Shows the places the last key changed: the text, then blanks.
void repaint(int row, int col, const LineBuffer& line, int from, int to) {
  for (int i = from; i < to; ++i) {
    disp_move(row, col + i);
    disp_putc(i < line.len ? static_cast<unsigned char>(line.text[i]) : ' ');
  }
}

void place(int row, int col) {
  disp_move(row, col);
  disp_flush();
}
}  // namespace

bool zStringEditor::keep_entry_text(const char* text) {
  int n = narrow<int>(std::strlen(text));
  // A caller may hand over a text longer than the field (a wide number in a
  // larger buffer).  Keep a copy of all of it so Esc loses nothing; such a
  // text can shrink or be overwritten but not grow.
  if (n + 1 > saved_size) {
    char* b = new_buffer(n + 1);
    if (!b) return false;
    saved.reset(b);
    saved_size = n + 1;
  }
  std::memcpy(saved.get(), text, static_cast<size_t>(n) + 1);
  return true;
}

bool zStringEditor::first_touch(int k, LineBuffer& line, int row, int col) {
  switch (static_cast<uint16_t>(k)) {
    case K_ENTER:
    case K_ESC:
    case K_UP:
    case K_DOWN: return true;
    case K_LEFT:
    case K_RIGHT:
    case K_HOME:
    case K_END:
    case K_CTRL_LEFT:
    case K_CTRL_RIGHT:
    case K_CTRL_HOME:
    case K_CTRL_END:
    case K_BACKSPACE:
    case K_BACKSPACE_CHAR:
    case K_DEL:
    case K_INS: untouched_ = false; return true;
    default: break;
  }
  const char c = static_cast<char>(k & 0xFF);
  if (c == ' ') return false;
  // A character the field refuses is refused as ever, and changes nothing.
  if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E || !filter(c, line.text, 0))
    return true;
  untouched_ = false;
  const int was = line.len;
  line.len = 0;
  line.text[0] = '\0';
  line.cursor = 0;
  repaint(row, col, line, 0, was > maxlen ? was : maxlen);
  return true;
}

int zStringEditor::edit(int row, int col, char* text, int show, int pos, int key) {
  // Without a copy of the entry text Esc could not give it back: no edit.
  if (status != 0 || !saved || !text || !keep_entry_text(text)) {
    exit_pos = pos;
    return ESCAPED;
  }
  LineBuffer line(text, maxlen, insert);
  len = line.len;
  if (show) repaint(row, col, line, 0, line.len > 0 ? line.len : maxlen);
  line.cursor = pos < 0 ? 0 : (pos > line.len ? line.len : pos);
  place(row, col + line.cursor);
  disp_showcursor();

  for (;;) {
    int k = convertor(key ? key : command_source(), text, line.cursor);
    if (untouched_ && !first_touch(k, line, row, col)) {
      if (key) {
        exit_pos = line.cursor;
        return ONE_KEY;
      }
      continue;
    }
    LineBuffer::Answer a = line.key(k, accept_hook, this);
    insert = line.insert;
    if (a == LineBuffer::REFUSED) refuse();
    repaint(row, col, line, line.changed_from, line.changed_to);
    if (a == LineBuffer::EXIT) {
      // The field's edit ends, unless this was the one key of a typed start.
      if (!key) untouched_ = false;
      if (k == K_ESC) {
        std::memcpy(text, saved.get(), std::strlen(saved.get()) + 1);
        line.len = narrow<int>(std::strlen(text));
      } else {
        line.trim();
      }
      len = line.len;
      exit_pos = line.cursor;
      place(row, col + line.cursor);
      return k == K_ESC ? ESCAPED : k == K_ENTER ? ENTERED : k == K_UP ? UP : DOWN;
    }
    len = line.len;
    place(row, col + line.cursor);
    if (key) {
      exit_pos = line.cursor;
      return ONE_KEY;
    }
  }
}
