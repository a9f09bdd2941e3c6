/*
 * Runs the peer as a child on a pseudo-terminal with a pipe each way: commands go down one, answer
 * bytes come back on the other. start() has to succeed before draw() or repaint(), which send one
 * command and then collect terminal bytes until its answer is there. stop() can be called twice,
 * as it sets what it ends back to -1.
 */
#include "curses_link.h"
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// wait_ms bounds the first poll and quiet_ms each one after a read: with 100 and 2000 the peer
// gets two seconds to begin, then a pause of 100 ms ends the reading.
std::string read_quiet(int fd, int quiet_ms, int wait_ms) {
  std::string s;
  char buf[65536];
  int wait = wait_ms;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) return s;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return s;
    s.append(buf, static_cast<size_t>(n));
    wait = quiet_ms;
  }
}

bool CursesPeer::start(const std::string& exe, const std::string& term, std::string& setup) {
  int to_peer[2], from_peer[2];
  if (pipe(to_peer) != 0) return false;
  if (pipe(from_peer) != 0) return false;
  winsize ws{25, 80, 0, 0};
  pid_ = forkpty(&pty_, nullptr, nullptr, &ws);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(to_peer[0], 3);
    dup2(from_peer[1], 4);
    setenv("TERM", term.c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("NCURSES_NO_UTF8_ACS", "1", 1);  // box lines as Unicode, as ours
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_peer[0]);
  close(from_peer[1]);
  cmd_ = to_peer[1];
  ack_ = from_peer[0];
  setup = read_quiet(pty_, 100, 2000);
  return true;
}

std::string CursesPeer::answer() {
  std::string s;
  char buf[65536];
  for (;;) {
    pollfd p[2] = {{pty_, POLLIN, 0}, {ack_, POLLIN, 0}};
    // Both are watched at once: a peer whose terminal buffer is full cannot get to its answer
    // until pty_ is read.
    if (poll(p, 2, 5000) <= 0) return s;
    if (p[0].revents & POLLIN) {
      ssize_t n = read(pty_, buf, sizeof buf);
      if (n > 0) s.append(buf, static_cast<size_t>(n));
    }
    if (p[1].revents & (POLLIN | POLLHUP)) {
      char k;
      if (read(ack_, &k, 1) != 1) return s;
      // Written before the answer: all of it is there to read now.
      return s + read_quiet(pty_, 0, 0);
    }
  }
}

std::string CursesPeer::draw(const Shot& shot) {
  std::string m = "P";
  m.append(reinterpret_cast<const char*>(shot.c), sizeof shot.c);
  // A cursor below the screen, as a fresh Shot has it, is sent as hidden at 0, 0.
  bool on = shot.cur.visible && shot.cur.row >= 0 && shot.cur.row < DISP_ROWS;
  m += static_cast<char>(on ? shot.cur.row : 0);
  m += static_cast<char>(on ? shot.cur.col : 0);
  m += static_cast<char>(on ? 1 : 0);
  if (write(cmd_, m.data(), m.size()) != static_cast<ssize_t>(m.size())) return "";
  return answer();
}

std::string CursesPeer::repaint() {
  if (write(cmd_, "R", 1) != 1) return "";
  return answer();
}

void CursesPeer::stop() {
  if (pid_ > 0) {
    if (write(cmd_, "Q", 1) != 1) kill(pid_, SIGTERM);
    // Takes the peer's last output, which could otherwise block it and leave waitpid() waiting.
    read_quiet(pty_, 50, 500);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  for (int* fd : {&pty_, &cmd_, &ack_})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
}
