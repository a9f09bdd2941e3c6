// The in-memory console for tests: scripted keys and mouse, the screen read
// back as text and attributes, and a virtual clock that moves on by itself
// while the program waits.  A wait with nothing scripted left runs the
// stall handler (by default: a message and abort), never a hang.
#pragma once
#include <cstdint>
#include <string>
#include "backend.h"

namespace headless {

// Puts every platform service back to its starting state and makes the
// headless console the backend.
void start();

// Script.  Items are delivered in order when the program polls; a pause
// lets virtual time pass before the items after it.
void key(uint16_t code, int shift = 0);
void type(const std::string& text);         // printable characters, Enter for '\r'
void mouse(int col, int row, int buttons);  // a mouse report in cells
void click(int col, int row, int button = 1);
void wheel(int col, int row, int notches);  // notches < 0 up, > 0 down
void ctrl_break();
void pause_ms(long ms);
size_t script_left();

// The screen.
std::string row_text(int row, int col = 0, int len = DISP_COLS);  // code page 437 bytes
unsigned char ch(int row, int col);
int attr(int row, int col);
std::string screen_text();  // all rows, '\n' after each

// Time.
void set_time_of_day(int h, int m, int s, int cs = 0);
void advance_ms(long ms);
long now_ms();

// What a wait with nothing scripted does.  The limit is virtual idle time.
typedef void (*stall_fn)();
void set_stall_handler(stall_fn f);
void set_stall_limit_ms(long ms);

// Counters.
long presents();
long beeps();

}  // namespace headless
