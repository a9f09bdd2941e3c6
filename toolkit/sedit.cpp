#include "sedit.h"
#include <cstring>
#include <new>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/sound.h"

namespace {
int fail_next = 0;

char* new_buffer(int n) {
  if (fail_next > 0) {
    --fail_next;
    return nullptr;
  }
  return new (std::nothrow) char[n];
}

void refuse() { sound_beep(1000); }
}  // namespace

void zStringEditor::fail_allocs(int n) { fail_next = n; }

zStringEditor::zStringEditor(int max, int ins) {
  maxlen = (int16_t)(max < 0 ? 0 : max);
  insert = (int16_t)(ins ? 1 : 0);
  saved.reset(new_buffer(maxlen + 1));
  saved_size = saved ? maxlen + 1 : 0;
  status = (int16_t)(saved ? 0 : 8);
  if (saved) saved[0] = 0;
}

zStringEditor::~zStringEditor() = default;

int zStringEditor::command_source() { return bioskey(0); }

int zStringEditor::filter(char c, char*, int) {
  unsigned char u = (unsigned char)c;
  return u >= 0x20 && u <= 0x7E;
}

int zStringEditor::convertor(int key, char*, int) { return key; }

int zStringEditor::edit(int row, int col, char* text, int show, int pos, int key) {
  // Without a copy of the entry text Esc could not give it back: no edit.
  if (status != 0 || !saved || !text) {
    exit_pos = (int16_t)pos;
    return ESCAPED;
  }

  int n = (int)std::strlen(text);
  // A caller may hand over a text longer than the field (a wide number in a
  // larger buffer).  Keep a copy of all of it so Esc loses nothing; such a
  // text can shrink or be overwritten but not grow.
  if (n + 1 > saved_size) {
    char* b = new_buffer(n + 1);
    if (!b) {
      exit_pos = (int16_t)pos;
      return ESCAPED;
    }
    saved.reset(b);
    saved_size = n + 1;
  }
  std::memcpy(saved.get(), text, (size_t)n + 1);
  len = (int16_t)n;

  auto draw = [&](int i, char c) {
    disp_move(row, col + i);
    disp_putc((unsigned char)c);
  };
  auto draw_from = [&](int i) {
    for (; i < len; ++i) draw(i, text[i]);
  };
  if (show) {
    if (len > 0)
      draw_from(0);
    else
      for (int i = 0; i < maxlen; ++i) draw(i, ' ');
  }

  int cur = pos < 0 ? 0 : (pos > len ? len : pos);
  auto place = [&]() {
    disp_move(row, col + cur);
    disp_flush();
  };
  place();
  disp_showcursor();

  for (;;) {
    int k = key ? key : command_source();
    k = convertor(k, text, cur);
    if (!insert && k == K_DEL) k = K_SPACE;
    char c = (char)(k & 0xFF);
    bool ordinary = false;

    switch (k) {
      case K_BACKSPACE:
      case K_BACKSPACE_CHAR:
        if (cur == 0) break;
        --cur;
        if (insert) {
          std::memmove(text + cur, text + cur + 1, (size_t)(len - cur));
          --len;
          draw_from(cur);
          draw(len, ' ');
        } else {
          text[cur] = ' ';
          draw(cur, ' ');
        }
        break;
      case K_DEL:   // insert mode only; overwrite mode made it a blank
        if (cur == len) break;
        std::memmove(text + cur, text + cur + 1, (size_t)(len - cur));
        draw_from(cur);
        draw(len - 1, ' ');
        --len;
        break;
      case K_CTRL_HOME:
        std::memmove(text, text + cur, (size_t)(len - cur) + 1);
        len = (int16_t)(len - cur);
        cur = 0;
        draw_from(0);
        for (int i = len; i < maxlen; ++i) draw(i, ' ');
        break;
      case K_CTRL_END:
        text[cur] = 0;
        len = (int16_t)cur;
        for (int i = cur; i < maxlen; ++i) draw(i, ' ');
        break;
      case K_INS:
        insert = (int16_t)!insert;
        break;
      case K_LEFT:
        if (cur > 0)
          --cur;
        else
          ordinary = true;
        break;
      case K_RIGHT:
        if (cur < len)
          ++cur;
        else
          ordinary = true;
        break;
      case K_CTRL_LEFT:
        if (cur == 0) {
          ordinary = true;
          break;
        }
        do --cur;
        while (cur > 0 && !(text[cur - 1] == ' ' && text[cur] != ' '));
        break;
      case K_CTRL_RIGHT:
        if (cur == len) {
          ordinary = true;
          break;
        }
        do ++cur;
        while (cur < len && !(text[cur - 1] == ' ' && text[cur] != ' '));
        break;
      case K_HOME:
        cur = 0;
        break;
      case K_END:
        cur = len;
        break;
      case K_ENTER:
      case K_UP:
      case K_DOWN:
        while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
        exit_pos = (int16_t)cur;
        place();
        return k == K_ENTER ? ENTERED : (k == K_UP ? UP : DOWN);
      case K_ESC:
        std::memcpy(text, saved.get(), std::strlen(saved.get()) + 1);
        len = (int16_t)std::strlen(text);
        exit_pos = (int16_t)cur;
        place();
        return ESCAPED;
      default:
        ordinary = true;
        break;
    }

    if (ordinary) {
      if (!filter(c, text, cur)) {
        refuse();
      } else if (insert) {
        if (len < maxlen) {
          std::memmove(text + cur + 1, text + cur, (size_t)(len - cur) + 1);
          ++len;
          draw(cur, ' ');
          draw_from(cur + 1);
          text[cur] = c;
          draw(cur, c);
          ++cur;
        } else {
          refuse();
        }
      } else if (cur < len) {
        text[cur] = c;
        draw(cur, c);
        ++cur;
      } else if (len < maxlen) {
        text[len++] = c;
        text[len] = 0;
        draw(cur, c);
        ++cur;
      } else {
        refuse();
      }
    }

    place();
    if (key) {
      exit_pos = (int16_t)cur;
      return ONE_KEY;
    }
  }
}
