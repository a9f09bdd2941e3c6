// One line asked for in a small framed box over the table.
#pragma once

// Edits text (room for len + 1 characters) after the label; accept says
// which characters may be typed.  True when ended with Enter.
bool ask_line(const char* title, const char* label, char* text, int len, int (*accept)(char));
