/*
 * Puts a label and a one-line editor in a centred box; the editor's filter() leaves the decision
 * on a character to the caller's accept function.
 */
#include "editing/chan_prompt.h"
#include <cstring>
#include "editing/editor.h"
#include "toolkit/colour_sets.h"
#include "platform/console.h"
#include "toolkit/box.h"
#include "platform/narrow.h"

namespace {

enum { ROW = 9 };

class LineAsk : public eStringEditor {
public:
  LineAsk(int length, int (*accept)(char)) : eStringEditor(length, 1), accept_(accept) {}
  int filter(char c, char*, int) override { return accept_(c); }

private:
  int (*accept_)(char);
};

}  // namespace

bool ask_line(const char* title, const char* label, char* text, int len, int (*accept)(char)) {
  const int label_len = narrow<int>(std::strlen(label));
  // The 5 covers the frame and blanks: a label of 10 with len 20 gives width 35 and column 22, and
  // the text starts at column 34.
  const int width = label_len + len + 5;
  const int col = (80 - width) / 2;
  zBox box(ROW, col, 3, width, menu3_atr, 1);
  box.title(title);
  box.rowcol(0, 1);
  box.puts(label);
  disp_setattr(menu3_atr[4]);
  LineAsk ed(len, accept);
  int r = ed.edit(ROW + 1, col + 2 + label_len, text, 1, 0, 0);
  return r == zStringEditor::ENTERED;
}
