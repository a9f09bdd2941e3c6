// A line the channel table has to say after a key or command (a value the
// rules corrected, what a row operation did or why it was refused).  The
// main loop shows it on the message line until the next key.
#pragma once
#include <string>

void table_say(const std::string& text);
// The line to show, taken (empty when there is none).
std::string table_take_message();
