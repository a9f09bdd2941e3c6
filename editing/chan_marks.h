// Channels marked in the table for the commands that work on several at
// once.  Marks belong to the group shown: they go when another group is
// shown or the table's channels move.
#pragma once
#include <vector>

bool chan_marked(int index);
void chan_set_mark(int index, bool on);
void chan_clear_marks();
// The marked channels of the group shown, in order.
std::vector<int> chan_marks();
