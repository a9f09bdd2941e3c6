// The channel table follows the set-up: a new one is drawn at once.
#include "editing/chan_marks.h"
#include "editing/chan_view.h"
#include "model/chanaloc.h"
#include "model/setup.h"

namespace {
void redraw(SetupEvent e) {
  // Marks name places in the table, which another set-up has moved.
  if (e != SETUP_CHANGED) chan_clear_marks();
  channels.title();
  channels.draw_page();
}
}  // namespace

void table_follows_setup() { setup.listen(redraw); }
