// The 99 channels, the HOME and VFO records, the nine groups and the state
// of the channel table view.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "model/channel.h"
#include "model/channel_rows.h"

struct zEvent;
class zScrollbar;

enum { CHANNEL_COUNT = 99, GROUP_COUNT = 9 };

// Names of the three special records, mem[0..2].
inline constexpr const char* mem_names[3] = {"HOME", "VFO-A", "VFO-B"};

class Channels {
public:
  Channel ch[100];  // ch[n - 1] is channel n; the hundredth is never coded
  Channel mem[3];   // HOME, VFO-A, VFO-B
  int8_t group_size[GROUP_COUNT] = {10, 1, 1, 1, 1, 1, 1, 1, 1};
  int16_t top = 1;
  int16_t cursor = 0;
  int16_t cur_group = 0;
  int16_t left = 81;
  int16_t first = 1;
  int16_t last = 10;
  int16_t column = 0;
  int16_t col_pos[13] = {};
  // The table's scroll bar.  The creator supplies the deleter, so this layer
  // needs no screen code: vsb = {new zScrollbar(...), [](zScrollbar* p) { delete p; }};
  std::unique_ptr<zScrollbar, void (*)(zScrollbar*)> vsb{nullptr, nullptr};

  Channels();
  void init();
  void extract(unsigned char* image);
  void format(unsigned char* image);
  // Makes cur_group name a group with channels and frames first, last, top
  // and cursor for it.
  void init_group();
  // First and last channel number of group g (0..8), clipped to 1..99;
  // last < first when the group holds no channel.
  void group_bounds(int g, int* first_ch, int* last_ch) const;
  // Switches channel index (0-based) on or off; channel 1 is always in use.
  // A channel switched on shows its tag.
  RuleOutcome set_in_use(int index, bool on);

  // Row operations (indexes 0-based; see channel_rows.h for the rules).
  // The group that holds channel index, -1 for none.
  int group_of(int index) const;
  // Channels given to groups: the sum of the counts, -1 when the counts do
  // not frame the table.
  int allocated() const;
  // An empty channel, not in use, before index; the group grows by one.
  RowOutcome insert_channel(int index);
  // Takes the channels out of their group (all in one group); the group
  // shrinks and the later channels close up.
  RowOutcome delete_channels(const std::vector<int>& indexes);
  // Swaps the channel with its neighbour (delta -1 or +1) in the group.
  RowOutcome move_channel(int index, int delta);
  // Copies of the channels, whole records.
  std::vector<Channel> copy_channels(const std::vector<int>& indexes) const;
  // Writes the records over the channels from index on, growing the group
  // where they run past its end.
  RowOutcome paste_channels(int index, const std::vector<Channel>& records);
  // Channels in use that paste_channels(index, count records) would write over.
  int in_use_under(int index, int count) const;
  // Frames the shown group again after a row operation with the cursor on
  // channel index, kept inside the group and on the page.
  void reframe(int index);

  // Screen operations, defined by the user-interface layers.
  void inc_group();
  void edit_group();
  void gen_nr_menu(int group);
  void help();
  void title();
  void draw_page();
  void disp_chan(int index);
  void scroll_up();
  void scroll_down();
  void update_cursor();
  void cursor_up();
  void cursor_down();
  void page_up();
  void page_down();
  void vsb_update();
  int scroll(zEvent& ev, int buttons);
  int process_event(zEvent& ev);
};

extern Channels channels;
