// The Channel Allocation dialog: the channel counts of the nine groups.
#include <cstdio>
#include <memory>
#include <new>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "editing/editor.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "platform/console.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"

namespace {
enum { ROW = 9, COL = 28, COUNT_COL = 42, COMMENT_WIDTH = 73, MAX_COUNT = 99 };

struct Texts : DialogTexts<GROUP_COUNT> {
  Texts() {
    for (int i = 0; i < GROUP_COUNT; ++i)
      comment_text(note[i], COMMENT_TEXT, COMMENT_WIDTH, "Enter number of channels for the group", nullptr);
  }
} texts;

void set_title(zMenu& menu, int group, int left) {
  char t[40];
  std::snprintf(t, sizeof t, "Group %d  (%2d left)", group, left);
  menu.title(t);
}

void notice(int row, int col, const char* text) {
  zNotice n(row, col, warning_atr, text, 1);
  n.wait();
}

}  // namespace

zBitVec16 group_allowed(0x1FF);
const zMenuData group_menu = {GROUP_COUNT, texts.items, texts.comments, nullptr};

// Writes into the buffers group_menu points to, so the menu's refresh() can show the new count.
void Channels::gen_nr_menu(int group) {
  if (group < 1 || group > GROUP_COUNT) return;
  std::snprintf(texts.text[group - 1], ITEM_TEXT, "Group %d    %3d channels ", group, group_size[group - 1]);
}

void Channels::edit_group() {
  // The whole allocation is one step to undo.
  SetupStep step;
  std::unique_ptr<zScreenArea> msg(new (std::nothrow) zScreenArea(dialog_msg_spec, 0, 0));
  for (int g = 1; g <= GROUP_COUNT; ++g) gen_nr_menu(g);
  std::unique_ptr<zMenu> menu(new (std::nothrow)
                                  zMenu(ROW, COL, menu3_atr, &group_allowed, &group_menu, msg.get(), nullptr, 1));
  if (!menu || menu->status) return;
  set_title(*menu, cur_group + 1, left);

  for (;;) {
    int r = menu->select(0);
    // A result with 0x80 set ends this dialog, while run_param_dialog() opens a help topic for it
    // and goes on.
    if (r == Z_CANCEL || (r > 0 && (r & 0x80))) break;
    if (r < 1 || r > GROUP_COUNT) continue;

    const int g = r;
    cur_group = g - 1;
    const int old = group_size[g - 1];
    left += old;  // the group's own channels count as free while it is edited

    int n = old;
    disp_setattr(menu3_atr[4]);
    Number_editor ed(3, 0);
    ed.edit(ROW + g, COUNT_COL, &n, 0);
    if (n < 0) n = 0;
    if (n > MAX_COUNT) n = MAX_COUNT;

    // These two checks keep gaps out: a group gets no channels while the one before it is empty,
    // and is not emptied while the next has some. A refusal puts back the old count, which then
    // leaves group_size and left as they were.
    if (g > 1 && group_size[g - 2] == 0 && n > 0) {
      chirp();
      char text[96];
      std::snprintf(text, sizeof text, "Group %d is empty, please allocate\nsome channels for this group first.",
                    g - 1);
      notice(8, 20, text);
      n = old;
    } else if (n == 0 && g < GROUP_COUNT && group_size[g] != 0) {
      chirp();
      n = old;
    }

    // With 10 left and 12 in the group, left is 22 here: a count of 20 leaves 2, while 25 would
    // give -3, so it is refused and taking off the old 12 brings left back to 10.
    if (left - n < 0) {
      notice(15, 32, "Too many channels");
      left -= old;
    } else {
      group_size[g - 1] = static_cast<int8_t>(n);
      left -= n;
    }
    // At least one channel stays allocated.
    if (left == MAX_COUNT) {
      // left is 99 here when the last used group was set to 0; the group gets one channel back and
      // 98 stay free.
      group_size[g - 1] = 1;
      left = MAX_COUNT - 1;
    }

    set_title(*menu, g, left);
    gen_nr_menu(g);
    menu->refresh();
  }

  // Closed before the table is drawn, so the screen the menu puts back cannot cover the new rows.
  menu.reset();
  init_group();
  title();
  draw_page();
  msg.reset();
}
