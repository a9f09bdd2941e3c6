// A framed list of text lines to read, scrolled with the arrows, PgUp and
// PgDn, Home and End, the scroll bar or the mouse; Enter or Esc closes it.
// What a download would change and what a check found are shown in one.
#pragma once
#include <string>
#include <vector>

// Lines are code page 437 text; a line too wide for the screen is cut.
void list_box(const char* title, const std::vector<std::string>& lines, const unsigned char* colours);
