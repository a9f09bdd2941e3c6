/*
 * Stands in for the screen, keyboard and mouse, driven by a script and a virtual clock. One shared
 * backend object holds both; the headless functions queue items in it or read its state. The
 * script is played when the program calls wait_input: items up to the next pause are delivered
 * together, and waiting moves the clock on. start comes before any scripting, since it clears the
 * script and the settings as well as putting the backend in force.
 */
#include "headless.h"
#include <poll.h>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include "clock.h"
#include "console.h"
#include "keyboard.h"
#include "keycodes.h"
#include "mouse.h"
#include "sound.h"

namespace {

enum ItemKind { IK_KEY, IK_MOUSE, IK_WHEEL, IK_BREAK, IK_PAUSE };
struct Item {
  ItemKind kind;
  // A key has its code in a and its shift state in b; mouse and wheel items have column, row, and
  // buttons or direction. ms serves pauses alone.
  int a, b, c;
  long ms;
};

void default_stall() {
  std::fprintf(stderr, "headless console: the program waits for input and the script has none left\n");
  std::abort();
}

long real_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

class Headless : public ConsoleBackend {
public:
  std::deque<Item> script;
  long mono = 0;                    // virtual monotonic ms
  long day_ms = 12L * 3600 * 1000;  // virtual time of day
  long idle = 0;                    // virtual ms waited with nothing scripted
  long stall_limit = 30L * 60 * 1000;
  headless::stall_fn stall = default_stall;
  long n_presents = 0, n_beeps = 0;

  bool start() override { return true; }
  void stop() override {}
  void present(const cell_t*, const CursorState&) override { ++n_presents; }
  void beep(int, int) override { ++n_beeps; }
  long now_ms() override { return mono; }
  long time_of_day_ms() override { return day_ms; }

  void advance(long ms) {
    if (ms <= 0) return;
    mono += ms;
    // The time of day wraps at midnight while mono runs on: 20 ms after 23:59:59.990 it is 10.
    day_ms = (day_ms + ms) % 86400000L;
  }

  int wait_input(int timeout_ms, int extra_fd) override {
    if (extra_fd >= 0) {
      // A real device (a pseudo-terminal in the serial tests): wait for it in
      // real time, unless scripted input is ready.
      if (!script.empty() && script.front().kind != IK_PAUSE) {
        deliver();
        return 0;
      }
      pollfd p{extra_fd, POLLIN, 0};
      long t0 = real_ms();
      int r = ::poll(&p, 1, timeout_ms < 0 ? 55 : timeout_ms);
      long spent = real_ms() - t0;
      advance(spent);
      // Real time spent counts against a scripted pause: 55 ms of polling leaves 45 of a pause of
      // 100.
      consume_pause(spent);
      return r > 0 ? 1 : 0;
    }
    long step = timeout_ms < 0 ? 55 : timeout_ms;
    // Even a wait of 0 costs 1 ms, so a program that only polls still uses up pauses and reaches
    // the stall limit.
    if (step == 0) step = 1;
    if (script.empty()) {
      advance(step);
      idle += step;
      if (idle > stall_limit) {
        // Cleared before the call, so a handler that returns gives the program another full limit.
        idle = 0;
        stall();
      }
      return 0;
    }
    idle = 0;
    if (script.front().kind == IK_PAUSE) {
      // Goes no further than the pause: with 30 ms left and a step of 55 the clock moves by 30,
      // and the next call delivers what follows.
      long d = script.front().ms < step ? script.front().ms : step;
      advance(d);
      consume_pause(d);
      return 0;
    }
    deliver();
    return 0;
  }

  void consume_pause(long ms) {
    if (!script.empty() && script.front().kind == IK_PAUSE) {
      script.front().ms -= ms;
      if (script.front().ms <= 0) script.pop_front();
    }
  }

  // Everything up to the next pause arrives at once, as typed-ahead input.
  void deliver() {
    while (!script.empty() && script.front().kind != IK_PAUSE) {
      Item it = script.front();
      // Taken off before it is acted on, so if run_break leads back into wait_input, the next item
      // is found there and not this one again.
      script.pop_front();
      switch (it.kind) {
        case IK_KEY: kbd_push(static_cast<uint16_t>(it.a), it.b); break;
        case IK_MOUSE: msm_report(it.a, it.b, it.c); break;
        case IK_WHEEL: msm_report_wheel(it.a, it.b, it.c); break;
        case IK_BREAK:
          kbd_push_break();
          run_break();
          break;
        case IK_PAUSE: break;
      }
    }
  }
};

// Built at first use and kept until the program ends, so the pointer handed to set_backend stays
// good.
Headless& hl() {
  static Headless h;
  return h;
}

}  // namespace

namespace headless {

void start() {
  Headless& h = hl();
  h.script.clear();
  h.mono = 0;
  h.day_ms = 12L * 3600 * 1000;
  h.idle = 0;
  h.stall_limit = 30L * 60 * 1000;
  h.stall = default_stall;
  h.n_presents = h.n_beeps = 0;
  set_backend(&h);
  disp_reset();
  kbd_reset();
  msm_reset();
  clock_reset();
  sound_reset();
}

void key(uint16_t code, int shift) { hl().script.push_back({IK_KEY, code, shift, 0, 0}); }
void type(const std::string& text) {
  // Only capital letters carry a shift; a sign such as '!' is queued with 0.
  for (unsigned char c : text) key(ascii_key_code(c), (c >= 'A' && c <= 'Z') ? KF_LSHIFT : 0);
}
void mouse(int col, int row, int buttons) { hl().script.push_back({IK_MOUSE, col, row, buttons, 0}); }
void wheel(int col, int row, int notches) {
  // One item per notch: -3 queues three items of -1, and 0 queues none.
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
    hl().script.push_back({IK_WHEEL, col, row, notches < 0 ? -1 : 1, 0});
}
void click(int col, int row, int button) {
  // No pause lies between press and release, so both arrive in the same delivery.
  mouse(col, row, button);
  mouse(col, row, 0);
}
void ctrl_break() { hl().script.push_back({IK_BREAK, 0, 0, 0, 0}); }
void pause_ms(long ms) { hl().script.push_back({IK_PAUSE, 0, 0, 0, ms}); }
size_t script_left() { return hl().script.size(); }

std::string row_text(int row, int col, int len) {
  std::string s;
  // The low byte of a cell is its character, the high byte its attribute. Columns past the right
  // edge are left out, so the text can be shorter than len.
  for (int c = col; c < col + len && c < DISP_COLS; ++c) s += static_cast<char>(disp_peekw(row, c) & 0xFF);
  return s;
}
unsigned char ch(int row, int col) { return static_cast<unsigned char>(disp_peekw(row, col) & 0xFF); }
int attr(int row, int col) { return disp_peekw(row, col) >> 8; }
std::string screen_text() {
  std::string s;
  for (int r = 0; r < DISP_ROWS; ++r) s += row_text(r) + "\n";
  return s;
}

// 1:02:03 and 4 hundredths give 3723040 ms. The monotonic clock is not touched.
void set_time_of_day(int h, int m, int s, int cs) { hl().day_ms = ((h * 60L + m) * 60 + s) * 1000 + cs * 10L; }
// Leaves the script alone: a pause at its front keeps its full length.
void advance_ms(long ms) { hl().advance(ms); }
long now_ms() { return hl().mono; }

void set_stall_handler(stall_fn f) { hl().stall = f ? f : default_stall; }
void set_stall_limit_ms(long ms) { hl().stall_limit = ms; }

long presents() { return hl().n_presents; }
long beeps() { return hl().n_beeps; }

}  // namespace headless

ConsoleBackend* headless_backend() { return &hl(); }
