#include "terminal_backend.h"
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "charset.h"
#include "clock.h"
#include "console.h"
#include "fatal_signals.h"
#include "keyboard.h"
#include "mouse.h"
#include "term_info.h"

namespace {

// Presses, releases, drags and the wheel (button-event tracking): the
// program needs no motion without a button, which would cross the line at
// every move of the pointer.
const char MOUSE_ON[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
const char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Alt as an Esc prefix rather than an eighth bit (xterm), with the user's
// own setting saved and put back.
const char META_ON[] = "\x1b[?1036s\x1b[?1036h";
const char META_OFF[] = "\x1b[?1036r";

// What the signal handlers need, kept where they can reach it safely.
volatile sig_atomic_t g_active = 0;  // the terminal is in our mode
int g_fd = -1;
termios g_saved;
char g_leave[512];
size_t g_leave_len = 0;
int g_pipe[2] = {-1, -1};
bool g_atexit = false;

const int notify_signals[] = {SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction old_notify[sizeof notify_signals / sizeof notify_signals[0]];

void raw_write(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: only write, tcsetattr and the calls around them.
// After Ctrl+Z under a wrapper shell the interactive shell may have taken
// the terminal back before this runs: from the background SIGTTOU would
// stop us half way (and the stop of our own would follow on fg), so it is
// held off, and the terminal's modes, by then the shell's, are left alone.
void restore_terminal() {
  if (!g_active) return;
  g_active = 0;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  raw_write(g_fd, g_leave, g_leave_len);
  pid_t fg = tcgetpgrp(g_fd);
  if (fg < 0 || fg == getpgrp()) tcsetattr(g_fd, TCSANOW, &g_saved);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void on_notify(int sig) {
  int e = errno;
  char c = static_cast<char>(sig);
  if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &c, 1);
  errno = e;
}

void at_exit_restore() { restore_terminal(); }

void install_handlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  fatal_cleanup_add(restore_terminal);
  fatal_signals_install();
  // A deferred SIGHUP or SIGTERM wakes the wait below like the others.
  fatal_defer_waker(on_notify);
  sa.sa_handler = on_notify;
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof notify_signals / sizeof notify_signals[0]; ++i)
    sigaction(notify_signals[i], &sa, &old_notify[i]);
}

void remove_handlers() {
  fatal_defer_waker(nullptr);
  fatal_signals_remove();
  fatal_cleanup_remove(restore_terminal);
  for (size_t i = 0; i < sizeof notify_signals / sizeof notify_signals[0]; ++i)
    sigaction(notify_signals[i], &old_notify[i], nullptr);
}

bool term_is(const char* const* kinds, size_t n) {
  const char* term = std::getenv("TERM");
  if (term)
    for (size_t i = 0; i < n; ++i)
      if (std::strstr(term, kinds[i])) return true;
  return false;
}

// Terminals that understand the bright codes 90-97 even where terminfo says
// 8 colours.
bool bright_kind() {
  static const char* const bright[] = {"xterm",   "rxvt",      "screen", "tmux", "putty", "vte",
                                       "konsole", "alacritty", "kitty",  "foot", "gnome", "st-"};
  return term_is(bright, sizeof bright / sizeof bright[0]);
}

// Terminals of a kind known to report a mouse though their entry may not
// say so.
bool mouse_kind() {
  static const char* const mice[] = {"xterm",     "rxvt",  "screen", "tmux",  "putty", "vte",    "konsole",
                                     "alacritty", "kitty", "foot",   "gnome", "st-",   "wezterm"};
  return term_is(mice, sizeof mice / sizeof mice[0]);
}

bool direct_colour(const TermInfo& ti) {
  const char* ct = std::getenv("COLORTERM");
  return ti.direct || (ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0));
}

// How colours go out; MOLA_COLORS (a number of colours, 1 for none)
// overrides what the entry says.
ColourMode pick_colours(const TermInfo& ti, bool& vga_slots) {
  vga_slots = false;
  int n = 0;
  if (const char* env = std::getenv("MOLA_COLORS")) n = std::atoi(env);
  if (n <= 0) {
    if (!ti.ansi_colours) return ColourMode::MONO;
    if (ti.colors >= 256 && direct_colour(ti)) return ColourMode::DIRECT;
    n = ti.colors;
    if (n < 16 && n >= 8 && bright_kind()) n = 16;
    if (n < 16 && n >= 8 && std::getenv("COLORTERM")) n = 16;
  }
  if (n >= 1 << 24) return ColourMode::DIRECT;
  if (n >= 256) {
    vga_slots = !ti.vga_palette.empty();
    return ColourMode::PALETTE;
  }
  if (n >= 16) return ColourMode::ANSI16;
  if (n >= 8) return ColourMode::ANSI8;
  return ColourMode::MONO;
}

long mono_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

TerminalBackend::TerminalBackend(int fd, bool handle_signals) : fd_(fd), signals_(handle_signals) {}

TerminalBackend::~TerminalBackend() { stop(); }

bool TerminalBackend::start() {
  if (started_) return true;
  if (g_active) return false;  // another one holds the terminal
  int fd = fd_;
  if (fd < 0) {
    failure_ = NONE;
    fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      failure_ = NOT_A_TERMINAL;  // no controlling terminal at all
      return false;
    }
    own_fd_ = true;
  }
  termios saved;
  failure_ = NONE;
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    if (own_fd_) ::close(fd);
    own_fd_ = false;
    failure_ = NOT_A_TERMINAL;
    return false;
  }

  TermInfo ti = term_info_load(fd);
  if (need_cup_ && !(ti.found && ti.ansi_cup)) {
    if (own_fd_) ::close(fd);
    own_fd_ = false;
    failure_ = !ti.found ? UNKNOWN_TYPE : ti.cup ? FOREIGN_CURSOR_ADDRESSING : NO_CURSOR_ADDRESSING;
    return false;
  }
  fd_ = fd;
  input_.reset();
  input_.set_key_strings(ti.keys);
  if (const char* d = std::getenv("MOLA_ESC_DELAY")) input_.set_esc_delay(std::atoi(d));
  bool vga_slots = false;
  const ColourMode colours = pick_colours(ti, vga_slots);
  writer_.set_colour_mode(colours);
  abilities_ = ti.abilities;
  const Charset cs =
      charset_choose(std::getenv("MOLA_CHARSET"), locale_is_utf8(), !ti.acsc.empty() && !ti.smacs.empty());
  GlyphSet glyphs = charset_glyphs(cs, ti.acsc, ti.smacs, ti.rmacs);
  acs_off_ = glyphs.off;
  writer_.set_glyphs(glyphs);

  // Only what the entry has; the mouse where it reports one or is of a
  // kind that does, the Alt setting on xterm's own kind.
  const bool mouse = ti.mouse || mouse_kind();
  static const char* const xterm[] = {"xterm"};
  const bool meta = term_is(xterm, 1);
  const std::string palette = vga_slots ? ti.vga_palette : std::string();
  enter_ = ti.smcup + ti.smkx + ti.rmam + (mouse ? MOUSE_ON : "") + (meta ? META_ON : "") +
           (cs == Charset::ACS ? ti.enacs : std::string()) + palette + "\x1b[0m\x1b[H\x1b[J";
  // CAN first: a signal may have cut a sequence of ours in half.
  leave_ = std::string("\x18") + acs_off_ + (mouse ? MOUSE_OFF : "") + (meta ? META_OFF : "") +
           (palette.empty() ? std::string() : ti.palette_back) + ti.smam + "\x1b[0m" +
           (ti.abilities.cursor_visibility ? "\x1b[?25h" : "") + ti.rmkx + ti.rmcup;
  g_leave_len = leave_.size() < sizeof g_leave ? leave_.size() : sizeof g_leave;
  std::memcpy(g_leave, leave_.data(), g_leave_len);
  g_fd = fd;
  g_saved = saved;

  if (signals_) {
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
    install_handlers();
    if (!g_atexit) {
      std::atexit(at_exit_restore);
      g_atexit = true;
    }
  }
  started_ = true;
  enter_mode();
  return true;
}

void TerminalBackend::enter_mode() {
  termios t = g_saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Signals stay on for the suspend key only: Ctrl+C and Ctrl+\ come in as
  // bytes, Ctrl+C being the break.
  t.c_lflag |= ISIG;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_active = 1;
  tcsetattr(fd_, TCSADRAIN, &t);
  write_all(enter_);
  writer_.invalidate();
  check_size();
}

void TerminalBackend::stop() {
  if (!started_) return;
  started_ = false;
  restore_terminal();
  if (signals_) remove_handlers();
  if (own_fd_) {
    ::close(fd_);
    fd_ = -1;
    own_fd_ = false;
  }
  input_.reset();
}

void TerminalBackend::write_all(const std::string& s) {
  const char* p = s.data();
  size_t n = s.size();
  while (n > 0) {
    ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd pf{fd_, POLLOUT, 0};
      ::poll(&pf, 1, 100);
      continue;
    }
    if (w <= 0) return;
    written_ += w;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void TerminalBackend::check_size() {
  winsize ws;
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
    small_ = cols_ < DISP_COLS || rows_ < DISP_ROWS;
  } else {
    small_ = false;  // size unknown: assume it fits
    rows_ = DISP_ROWS;
    cols_ = DISP_COLS;
  }
  abilities_.larger = cols_ > DISP_COLS || rows_ > DISP_ROWS;
  writer_.set_abilities(abilities_);
  if (small_) show_size_request();
}

void TerminalBackend::show_size_request() {
  char msg[96];
  int n = std::snprintf(msg, sizeof msg, "Please enlarge the terminal to 80 x 25 (now %d x %d).", cols_, rows_);
  if (n < 0) n = 0;
  if (n > static_cast<int>(sizeof msg) - 1) n = static_cast<int>(sizeof msg) - 1;
  if (n > cols_) n = cols_;
  std::string s = acs_off_ + "\x1b[0m\x1b[H\x1b[J" + (abilities_.cursor_visibility ? "\x1b[?25l" : "");
  s.append(msg, static_cast<size_t>(n));
  write_all(s);
  writer_.invalidate();
}

void TerminalBackend::redraw() {
  if (!started_) return;
  writer_.invalidate();  // its next update clears and paints
}

void TerminalBackend::resized() { handle_signal(SIGWINCH); }

void TerminalBackend::present(const cell_t* cells, const CursorState& cur) {
  if (!started_ || small_) return;
  out_.clear();
  writer_.update(cells, cur, out_);
  if (!out_.empty()) write_all(out_);
}

void TerminalBackend::handle_signal(char what) {
  switch (what) {
    case SIGWINCH: check_size(); break;
    case SIGTSTP: {
      // Give the terminal back, stop, and take it again on fg.
      restore_terminal();
      struct sigaction dfl, ours;
      std::memset(&dfl, 0, sizeof dfl);
      dfl.sa_handler = SIG_DFL;
      sigemptyset(&dfl.sa_mask);
      sigaction(SIGTSTP, &dfl, &ours);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      raise(SIGTSTP);
      sigaction(SIGTSTP, &ours, nullptr);
      enter_mode();
      break;
    }
    case SIGCONT: enter_mode(); break;
    case SIGHUP:
    case SIGTERM:
    case SIGINT:
    case SIGQUIT:
      // Ended from outside: the deferred work, then the terminal back.
      fatal_finish(fatal_deferred());
      return;
    default: return;
  }
  if (!small_) {
    redraw();
    present(disp_cells(), disp_cursor_state());
  }
}

void TerminalBackend::deliver(const std::vector<TermEvent>& evs) {
  for (const TermEvent& e : evs) {
    switch (e.kind) {
      // While the screen cannot be seen, keys and clicks would act blindly
      // (and could change a set-up the user cannot see): they are dropped.
      case TermEvent::KEY:
        if (!small_) kbd_push(e.code, e.shift);
        break;
      case TermEvent::MOUSE:
        if (small_) break;
        kbd_set_shift(e.shift);
        msm_report(e.col, e.row, e.buttons);
        break;
      case TermEvent::WHEEL:
        if (small_) break;
        kbd_set_shift(e.shift);
        msm_report_wheel(e.col, e.row, e.wheel);
        break;
      case TermEvent::BREAK:
        kbd_push_break();
        run_break();
        break;
    }
  }
}

void TerminalBackend::hang_up() {
  // The terminal is gone: end as a hang-up would, rather than spin.
  stop();
  if (signals_) fatal_finish(SIGHUP);
}

int TerminalBackend::wait_input(int timeout_ms, int extra_fd) {
  if (timeout_ms < 0) timeout_ms = 55;
  if (!started_) {
    pollfd pf{extra_fd, POLLIN, 0};
    int r = ::poll(&pf, extra_fd >= 0 ? 1 : 0, timeout_ms);
    return r > 0 && (pf.revents & POLLIN) ? 1 : 0;
  }
  const long deadline = mono_ms() + timeout_ms;
  std::vector<TermEvent> evs;
  for (;;) {
    long now = mono_ms();
    long t = deadline - now;
    if (t < 0) t = 0;
    int dt = input_.next_timeout(now);
    if (dt >= 0 && dt < t) t = dt;
    pollfd fds[3];
    int nf = 0;
    fds[nf++] = {fd_, POLLIN, 0};
    int pipe_at = -1, extra_at = -1;
    if (g_pipe[0] >= 0 && signals_) {
      pipe_at = nf;
      fds[nf++] = {g_pipe[0], POLLIN, 0};
    }
    if (extra_fd >= 0) {
      extra_at = nf;
      fds[nf++] = {extra_fd, POLLIN, 0};
    }
    int n = ::poll(fds, static_cast<nfds_t>(nf), static_cast<int>(t));
    if (n < 0) {
      if (errno != EINTR) return 0;
      continue;  // a signal: its byte is in the pipe
    }
    now = mono_ms();
    if (pipe_at >= 0 && (fds[pipe_at].revents & POLLIN)) {
      char sig[16];
      ssize_t k;
      while ((k = ::read(g_pipe[0], sig, sizeof sig)) > 0)
        for (ssize_t i = 0; i < k; ++i) handle_signal(sig[i]);
      if (!started_) return 0;
    }
    bool got = false;
    if (fds[0].revents & POLLIN) {
      unsigned char buf[4096];
      ssize_t r = ::read(fd_, buf, sizeof buf);
      if (r > 0) {
        input_.feed(buf, static_cast<size_t>(r), now, evs);
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        hang_up();
        return 0;
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      hang_up();
      return 0;
    }
    if (n == 0) input_.tick(now, evs);
    if (!evs.empty()) {
      deliver(evs);
      got = true;
    }
    int extra = extra_at >= 0 && (fds[extra_at].revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
    if (extra) return 1;
    if (got || now >= deadline) return 0;
  }
}

void TerminalBackend::beep(int, int) {
  if (!started_) return;
  long t = mono_ms();
  if (t - last_beep_ < 150) return;  // a sound of several tones rings once
  last_beep_ = t;
  write_all("\a");
}

long TerminalBackend::now_ms() { return mono_ms(); }

long TerminalBackend::time_of_day_ms() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t s = ts.tv_sec;
  tm lt;
  localtime_r(&s, &lt);
  return ((lt.tm_hour * 60L + lt.tm_min) * 60 + lt.tm_sec) * 1000 + ts.tv_nsec / 1000000L;
}

namespace {
TerminalBackend& the_terminal() {
  static TerminalBackend t;
  return t;
}
}  // namespace

bool terminal_console_start() {
  TerminalBackend& t = the_terminal();
  t.require_cursor_addressing(true);
  if (!t.start()) return false;
  set_backend(&t);
  return true;
}

std::string terminal_console_problem() {
  const char* hint = "; set TERM to your terminal's type (for example xterm-256color)";
  const TerminalBackend::Failure f = the_terminal().failure();
  if (f == TerminalBackend::NOT_A_TERMINAL) return "standard input is not a terminal";
  if (f == TerminalBackend::NONE) return "";
  const char* term = std::getenv("TERM");
  if (!term || !*term) return std::string("TERM is not set") + hint;
  // Shown as it is only where it is plain text.
  std::string name;
  for (const char* p = term; *p && name.size() < 40; ++p) name += (*p > 0x20 && *p < 0x7F) ? *p : '?';
  if (f == TerminalBackend::UNKNOWN_TYPE) return "TERM=" + name + ": unknown terminal type (no terminfo entry)" + hint;
  if (f == TerminalBackend::FOREIGN_CURSOR_ADDRESSING)
    return "TERM=" + name +
           ": this terminal type places the cursor in a way the program does not speak (it needs ANSI cursor "
           "addressing)" +
           hint;
  return "TERM=" + name + ": this terminal type cannot place the cursor" + hint;
}

void terminal_console_stop() {
  TerminalBackend& t = the_terminal();
  if (&backend() == &t) set_backend(nullptr);
  t.stop();
}
