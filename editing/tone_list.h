// The pop-up list of CTCSS tones.
#pragma once

// The tone chosen in the list opened at row 9 and the given column, on the
// current one; -1 when the list is left without a choice.
int choose_tone(int col, int current);
