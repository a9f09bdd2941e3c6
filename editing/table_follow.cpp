// The channel table follows the set-up: a new one is drawn at once.
#include "editing/chan_view.h"
#include "model/chanaloc.h"
#include "model/setup.h"

namespace {
void redraw(SetupEvent) {
  channels.title();
  channels.draw_page();
}
}  // namespace

void table_follows_setup() { setup.listen(redraw); }
