/*
 * Runs a parameter dialog from a ParamDialog of data and callbacks. run_param_dialog() has regen
 * write the item texts before the menu is built, then loops: a chosen item goes to act and its
 * text is made anew, a help request opens a topic, and cancelling ends the loop. The small helpers
 * format the lines and step the values.
 */
#include "editing/dialog_util.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include "editing/dialogs.h"
#include "editing/help_link.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "platform/narrow.h"

const zScreenSpec dialog_msg_spec = {24, 0, 1, 80, msg_atr};

void item_text(char* buf, std::size_t size, int value_col, const char* label, const char* value) {
  std::snprintf(buf, size, "%-*s%s", value_col, label, value);
}

void comment_text(char* buf, std::size_t size, int width, const char* text, const char* hint) {
  if (!hint) hint = "";
  // With width 73 and a hint of 8 characters, the text is padded to 65.
  int room = width - narrow<int>(std::strlen(hint));
  if (room < 0) room = 0;
  std::snprintf(buf, size, "%-*s%s", room, text, hint);
}

int16_t toggled(int v) { return v == 0 ? 1 : 0; }

int16_t cycled(int v, int choices) { return static_cast<int16_t>(v < 0 || v + 1 >= choices ? 0 : v + 1); }

void run_param_dialog(const ParamDialog& d) {
  std::unique_ptr<zScreenArea> msg;
  if (d.message_line) msg.reset(new (std::nothrow) zScreenArea(dialog_msg_spec, 0, 0));
  for (int i = 1; i <= d.data->count; ++i) d.regen(i);
  std::unique_ptr<zMenu> menu(new (std::nothrow)
                                  zMenu(d.row, d.col, menu1_atr, d.allowed, d.data, msg.get(), nullptr, 1));
  if (!menu || menu->status) return;  // no screen copy: nothing could be put back
  menu->title(d.title);
  for (;;) {
    int r = menu->select(0);
    if (r == Z_CANCEL) break;
    if (r <= 0) continue;
    if (r & 0x80) {
      show_help_topic(d.help_topic(r - 0x80));
      continue;
    }
    if (r > d.data->count) continue;  // SPACE: the item + 20
    {
      // Ends with this block, so each action is a step of its own and not the whole dialog.
      SetupStep step;
      d.act(r);
    }
    d.regen(r);
    menu->refresh();
  }
  menu.reset();
  msg.reset();
}
