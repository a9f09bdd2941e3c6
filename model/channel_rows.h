// Row operations on the channel table, aware of the nine groups: insert,
// delete, move, and paste of whole channel records.  An operation that
// needs more channels in a group than the group has grows it with channels
// left unallocated (the later groups keep their channels, one number further
// on); when none is left it is refused.  A channel deleted leaves its group,
// which shrinks.  Channel 1 is always in use.  A refused operation changes
// nothing.
#pragma once
#include <string>

enum RowRule {
  ROW_DONE,
  // Refusals.
  ROW_NO_ROOM,        // the group would grow, but no channel is left unallocated
  ROW_CHANNEL_ONE,    // channel 1 would be out of use
  ROW_GROUP_EDGE,     // a channel moves within its group only
  ROW_GROUP_EMPTIED,  // a group would be empty while a later one has channels
  ROW_LAST_CHANNEL,   // the set-up keeps at least one channel
  ROW_NOTHING,        // nothing to paste or delete
  ROW_ODD_GROUPS,     // the group counts do not frame the table (an odd image)
  ROW_OUTSIDE,        // the channel is in no group
};

struct RowOutcome {
  int rule = ROW_DONE;
  int group = 0;   // 0..8, the group worked on
  int count = 0;   // channels inserted, deleted, pasted or moved
  int grown = 0;   // channels the group grew by (negative: shrank)
  int needed = 0;  // for ROW_NO_ROOM: channels the group would have needed

  bool done() const { return rule == ROW_DONE; }
};

// What a row operation did or why it was refused, for the message line
// ("group 2 grew by 9 channels (72 left)", "No channel left to grow group 2").
std::string row_reason(const RowOutcome& o, int left);
