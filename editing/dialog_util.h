// What the parameter dialogs share: item and comment texts, toggles and
// cycles, and the loop that runs a dialog.
#pragma once
#include <cstddef>
#include <cstdint>
#include "toolkit/bitvec.h"
#include "toolkit/menu.h"

enum { ITEM_TEXT = 48, COMMENT_TEXT = 81 };

// Item and comment buffers of one dialog.
template <int N>
struct DialogTexts {
  char text[N][ITEM_TEXT] = {};
  char note[N][COMMENT_TEXT] = {};
  const char* items[N] = {};
  const char* comments[N] = {};
  DialogTexts() {
    for (int i = 0; i < N; ++i) {
      items[i] = text[i];
      comments[i] = note[i];
    }
  }
};

// The label padded with blanks up to the value column, then the value.
void item_text(char* buf, std::size_t size, int value_col, const char* label, const char* value);
// The text, blanks, and the hint ending at width (no hint: just padded).
void comment_text(char* buf, std::size_t size, int width, const char* text, const char* hint);

// 0 becomes 1, anything else 0.
int16_t toggled(int v);
// One on, back to 0 after the last choice; a value outside goes to 0.
int16_t cycled(int v, int choices);

struct ParamDialog {
  int row, col;
  const char* title;
  zBitVec* allowed;
  const zMenuData* data;
  int message_line;  // comments on the message line
  int (*help_topic)(int item);
  void (*act)(int item);    // the item's action
  void (*regen)(int item);  // rewrites the item's text
};

// Shows the dialog and acts on the chosen items until Esc or a click
// outside; every action marks the data as edited.
void run_param_dialog(const ParamDialog& d);
