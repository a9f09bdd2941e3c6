// The console on a real terminal: raw mode on the controlling terminal, the
// alternate screen, mouse reporting, keypad mode; restored on every way out
// (stop, exit, SIGTERM, SIGHUP, crash signals) and redrawn after Ctrl+Z and
// after a resize.  Input goes through TermInput, output through TermWriter.
#pragma once
#include <string>
#include "backend.h"
#include "term_input.h"
#include "term_output.h"

class TerminalBackend : public ConsoleBackend {
public:
  // fd: the terminal to use, -1 for the controlling terminal (/dev/tty).
  // handle_signals: install the signal handlers (off for tests on a pty).
  explicit TerminalBackend(int fd = -1, bool handle_signals = true);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // A start refused for a terminal that cannot place the cursor (TERM=dumb,
  // a type without a terminfo entry) or places it otherwise than ANSI
  // terminals do (TERM=vt52), before anything is sent to it.
  void require_cursor_addressing(bool on) { need_cup_ = on; }
  enum Failure { NONE, NOT_A_TERMINAL, UNKNOWN_TYPE, NO_CURSOR_ADDRESSING, FOREIGN_CURSOR_ADDRESSING };
  Failure failure() const { return failure_; }

  bool start() override;
  void stop() override;
  void present(const cell_t* cells, const CursorState& cur) override;
  int wait_input(int timeout_ms, int extra_fd) override;
  void beep(int freq, int ms) override;
  long now_ms() override;
  bool host_clock() const override { return true; }
  long time_of_day_ms() override;

  bool started() const { return started_; }
  bool too_small() const { return small_; }
  long bytes_written() const { return written_; }
  // Next present paints the whole screen.
  void redraw();
  // The terminal's size changed (what SIGWINCH does).
  void resized();

private:
  int fd_;
  bool own_fd_ = false;
  bool signals_;
  bool need_cup_ = false;
  Failure failure_ = NONE;
  bool started_ = false;
  bool small_ = false;
  int rows_ = 0, cols_ = 0;
  long written_ = 0;
  long last_beep_ = -1000000;
  TermInput input_;
  TermWriter writer_;
  TermAbilities abilities_;
  std::string enter_, leave_;
  std::string acs_off_;  // leaves the line-drawing set, when it is used
  std::string out_;

  void write_all(const std::string& s);
  void enter_mode();
  void check_size();
  void show_size_request();
  void handle_signal(char what);
  void deliver(const std::vector<TermEvent>& evs);
  void hang_up();
};

// Makes the terminal the console (true), or leaves the headless one in
// place when there is no usable terminal (false).
bool terminal_console_start();
// Why the last terminal_console_start failed, as a sentence for the user.
std::string terminal_console_problem();
void terminal_console_stop();
