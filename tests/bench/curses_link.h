// Drives the curses peer program (bench_curses_peer) on a pseudo-terminal:
// it draws the screens it is sent, and the bytes it writes to the terminal
// come back here.
#pragma once
#include <sys/types.h>
#include <string>
#include "main_screens.h"

class CursesPeer {
public:
  ~CursesPeer() { stop(); }
  // Starts the peer with TERM=term in an 80x25 terminal; also gives what it
  // wrote while starting.
  bool start(const std::string& exe, const std::string& term, std::string& setup);
  // Draws s, or repaints the whole screen; the bytes the peer sent.
  std::string draw(const Shot& s);
  std::string repaint();
  void stop();

private:
  int pty_ = -1, cmd_ = -1, ack_ = -1;
  pid_t pid_ = -1;
  std::string answer();
};

// Everything the terminal has to read until it has been quiet for quiet_ms
// (at most wait_ms in all).
std::string read_quiet(int fd, int quiet_ms, int wait_ms);
