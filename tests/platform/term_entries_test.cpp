// The backend on a pseudo-terminal under real terminfo entries: every
// sequence it sends must be one its entry has (as infocmp lists them), and
// the screens it sends must come out cell for cell in a terminal of that
// kind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/term_output.h"
#include "platform/terminal_backend.h"
#include "support/mini_term.h"

// From libtinfo; its header's macros would clash with ours.
extern "C" char* tiparm(const char*, ...);

namespace {

// The capabilities of an entry as infocmp prints them: strings unescaped
// and without padding, numbers as their digits, flags empty.
std::map<std::string, std::string> infocmp_strings(const std::string& name) {
  std::map<std::string, std::string> caps;
  std::string cmd = "infocmp -1 -x " + name + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return caps;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string l = line;
    if (l.empty() || l[0] != '\t') continue;
    size_t eq = l.find('=');
    if (eq == std::string::npos) {
      size_t hash = l.find('#'), comma = l.rfind(',');
      if (comma == std::string::npos) continue;
      if (hash != std::string::npos)
        caps[l.substr(1, hash - 1)] = l.substr(hash + 1, comma - hash - 1);
      else
        caps[l.substr(1, comma - 1)] = "";
      continue;
    }
    std::string key = l.substr(1, eq - 1), v;
    size_t end = l.rfind(',');
    for (size_t i = eq + 1; i < end; ++i) {
      char c = l[i];
      if (c == '^' && i + 1 < end) {
        char n = l[++i];
        v += n == '?' ? '\x7f' : static_cast<char>(n & 0x1F);
      } else if (c == '\\' && i + 1 < end) {
        char n = l[++i];
        if (n == 'E' || n == 'e')
          v += '\x1b';
        else if (n == 'n' || n == 'l')
          v += '\n';
        else if (n == 'r')
          v += '\r';
        else if (n == 't')
          v += '\t';
        else if (n == 'b')
          v += '\b';
        else if (n == 'f')
          v += '\f';
        else if (n == 's')
          v += ' ';
        else if (n >= '0' && n <= '7') {
          int o = n - '0';
          for (int k = 0; k < 2 && i + 1 < end && l[i + 1] >= '0' && l[i + 1] <= '7'; ++k) o = o * 8 + (l[++i] - '0');
          v += o == 0 ? '\x80' : static_cast<char>(o);
        } else
          v += n;
      } else {
        v += c;
      }
    }
    // Padding: $<...>.
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '$' && i + 1 < v.size() && v[i + 1] == '<') {
        size_t e = v.find('>', i);
        if (e != std::string::npos) {
          i = e;
          continue;
        }
      }
      out += v[i];
    }
    caps[key] = out;
  }
  pclose(p);
  return caps;
}

// Control sequences one by one: CSI, OSC, ESC with one or two bytes, C0
// bytes; text is left out.
std::vector<std::string> sequences(const std::string& s) {
  std::vector<std::string> seq;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != 0x1b) {
      if (c < 0x20 || c == 0x7f) seq.push_back(std::string(1, s[i]));
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < s.size() && s[j] == '[') {
      ++j;
      while (j < s.size() && s[j] >= 0x20 && s[j] < 0x40) ++j;
      ++j;
    } else if (j < s.size() && s[j] == ']') {
      while (j < s.size() && s[j] != '\a' && !(s[j] == 0x1b && j + 1 < s.size() && s[j + 1] == '\\')) ++j;
      j += j < s.size() && s[j] == '\a' ? 1 : 2;
    } else if (j < s.size() && (s[j] == '(' || s[j] == ')')) {
      j += 2;
    } else {
      ++j;
    }
    if (j > s.size()) j = s.size();
    seq.push_back(s.substr(i, j - i));
    i = j;
  }
  return seq;
}

// ECMA-48 leaves out parameters that are 1 (or, for SGR, 0): the forms are
// made alike before they are compared.  An SGR list is split into its
// single settings, each of which must be one the entry has.
std::vector<std::string> normal_forms(const std::string& q) {
  if (q.size() < 3 || q[1] != '[' || q[2] == '?') return {q};
  const char fin = q.back();
  std::string params = q.substr(2, q.size() - 3);
  std::vector<std::string> p;
  size_t a = 0;
  for (;;) {
    size_t b = params.find(';', a);
    p.push_back(params.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) break;
    a = b + 1;
  }
  if (fin == 'm') {
    std::vector<std::string> out;
    for (size_t k = 0; k < p.size(); ++k) {
      std::string u = p[k].empty() ? "0" : p[k];
      if ((u == "38" || u == "48") && k + 2 < p.size() && p[k + 1] == "5") {
        u += ";5;" + p[k + 2];
        k += 2;
      } else if ((u == "38" || u == "48") && k + 4 < p.size() && p[k + 1] == "2") {
        u += ";2;" + p[k + 2] + ";" + p[k + 3] + ";" + p[k + 4];
        k += 4;
      }
      out.push_back("\x1b[" + u + "m");
    }
    return out;
  }
  if (std::string("HABCDXLM").find(fin) != std::string::npos) {
    size_t want = fin == 'H' ? 2 : 1;
    while (p.size() < want) p.push_back("");
    std::string n = "\x1b[";
    for (size_t k = 0; k < p.size(); ++k) n += (k ? ";" : "") + (p[k].empty() ? std::string("1") : p[k]);
    return {n + fin};
  }
  return {q};
}

// Every sequence the capabilities can produce, in their normal forms.
std::set<std::string> allowed_sequences(const std::map<std::string, std::string>& caps) {
  std::set<std::string> ok;
  auto add = [&](const std::string& s) {
    for (const std::string& q : sequences(s))
      for (const std::string& n : normal_forms(q)) ok.insert(n);
  };
  struct Range {
    const char* cap;
    int n1, n2;  // how many values each parameter takes (0: none)
  };
  static const Range ranges[] = {{"cup", 25, 80}, {"csr", 25, 25},   {"cud", 81, 0},   {"cuu", 81, 0},
                                 {"cuf", 81, 0},  {"cub", 81, 0},    {"ech", 81, 0},   {"il", 26, 0},
                                 {"dl", 26, 0},   {"setaf", 256, 0}, {"setab", 256, 0}};
  for (const auto& [name, value] : caps) {
    if (value.find('%') == std::string::npos) {
      add(value);
      continue;
    }
    for (const Range& r : ranges)
      if (name == r.cap)
        for (int a = 0; a < r.n1; ++a)
          for (int b = 0; b < (r.n2 ? r.n2 : 1); ++b) add(tiparm(value.c_str(), a, b));
    if (name == "initc")
      for (int slot = 0; slot < 256; ++slot)
        for (int r : {0, 334, 667, 1000})
          for (int g : {0, 334, 667, 1000})
            for (int b : {0, 334, 667, 1000}) add(tiparm(value.c_str(), slot, r, g, b));
  }
  // A reset region: the whole screen.
  if (caps.count("csr")) ok.insert("\x1b[r");
  return ok;
}

// The screens sent: the two set-ups' attributes, then anything at all.
void random_screen(std::mt19937& rng, cell_t* c, int step) {
  static const int set_ups[] = {0x07, 0x70, 0x0F, 0x08, 0x7F, 0x71, 0x3E, 0x31, 0x13, 0x38,
                                0x34, 0x4F, 0x1F, 0x5F, 0x5E, 0x2F, 0xAE, 0xCE, 0x74, 0x4C,
                                0x4E, 0x3F, 0x73, 0x3B, 0x78, 0x75, 0x19, 0x1E, 0x00, 0x01};
  const int n = step == 0 ? DISP_ROWS * DISP_COLS : static_cast<int>(rng() % 300) + 1;
  for (int i = 0; i < n; ++i) {
    int at = step == 0 ? i : static_cast<int>(rng() % (DISP_ROWS * DISP_COLS));
    int attr = step < 6 ? set_ups[rng() % (sizeof set_ups / sizeof set_ups[0])] : static_cast<int>(rng() & 0xFF);
    int ch = rng() % 4 == 0 ? 0xC4 + static_cast<int>(rng() % 10) : 'A' + static_cast<int>(rng() % 26);
    if (rng() % 5 == 0) ch = ' ';
    c[at] = static_cast<cell_t>(attr << 8 | ch);
  }
  if (step % 4 == 3)  // a block of lines moved, as the channel table scrolls
    for (int r = 3; r < 20; ++r)
      for (int k = 0; k < DISP_COLS - 1; ++k) c[r * DISP_COLS + k] = c[(r + 1) * DISP_COLS + k];
}

struct Entry {
  const char* name;
  bool exact;  // the PC's colours come out exact: the entry can set and put back its palette
};

class TermEntries : public testing::TestWithParam<Entry> {
protected:
  int master = -1, slave = -1;
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &ws);
    kbd_reset();
    msm_reset();
    msm_init();
    unsetenv("COLORTERM");
    unsetenv("MOLA_COLORS");
    start_reading();
  }
  void TearDown() override {
    reading = false;
    if (reader.joinable()) reader.join();
    unsetenv("MOLA_CHARSET");
    close(slave);
    close(master);
  }
  // The terminal's side is read all along, so that a large frame never
  // fills the line and stops the writer.
  std::mutex m;
  std::string arrived;
  std::atomic<bool> reading{true};
  std::thread reader;
  void start_reading() {
    reader = std::thread([this] {
      char buf[8192];
      while (reading) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> l(m);
        arrived.append(buf, static_cast<size_t>(n));
      }
    });
  }
  std::string drain() {
    // Quiet for a moment: everything sent has arrived.
    size_t last = SIZE_MAX;
    for (;;) {
      usleep(15000);
      std::lock_guard<std::mutex> l(m);
      if (arrived.size() == last) break;
      last = arrived.size();
    }
    std::lock_guard<std::mutex> l(m);
    std::string s;
    s.swap(arrived);
    return s;
  }
};

TEST_P(TermEntries, SendsOnlyWhatTheEntryHasAndComesOutCellForCell) {
  const Entry e = GetParam();
  const auto caps = infocmp_strings(e.name);
  if (caps.empty()) GTEST_SKIP() << "no terminfo entry " << e.name << " (install ncurses-term)";
  const bool has_mouse = caps.count("kmous") > 0 || std::string(e.name).find("xterm") == 0 ||
                         std::string(e.name).find("rxvt") == 0 || std::string(e.name).find("screen") == 0 ||
                         std::string(e.name).find("tmux") == 0;
  const int colours = caps.count("colors") ? static_cast<int>(std::strtol(caps.at("colors").c_str(), nullptr, 0)) : 0;
  int looks = 0;
  if (colours < 8) {
    if (caps.count("bold")) looks |= LOOK_BOLD;
    if (caps.count("dim")) looks |= LOOK_DIM;
    if (caps.count("smul")) looks |= LOOK_UNDERLINE;
    if (caps.count("rev")) looks |= LOOK_REVERSE;
  }
  if (caps.count("blink")) looks |= LOOK_BLINK;

  setenv("TERM", e.name, 1);
  for (const char* charset : {"utf8", "acs"}) {
    SCOPED_TRACE(std::string(e.name) + ", " + charset);
    setenv("MOLA_CHARSET", charset, 1);
    TerminalBackend t(slave, false);
    t.require_cursor_addressing(true);
    ASSERT_TRUE(t.start());
    static std::set<std::string> ok;
    ok = allowed_sequences(caps);  // with the entry loaded
    std::string all = drain();
    MiniTerm term(colours == 8, caps.count("bce") > 0);
    term.mono = colours < 8;
    term.run(all);
    std::mt19937 rng(28);
    cell_t cells[DISP_ROWS * DISP_COLS];
    for (auto& c : cells) c = 0x0720;
    for (int step = 0; step < 40; ++step) {
      random_screen(rng, cells, step);
      CursorState cur{static_cast<int>(rng() % 26), static_cast<int>(rng() % DISP_COLS), rng() % 2 == 0};
      t.present(cells, cur);
      std::string frame = drain();
      all += frame;
      if (std::string(charset) != "utf8") continue;
      term.run(frame);
      ASSERT_EQ(term.problems, "") << "step " << step;
      for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) {
        const int attr = cells[i] >> 8;
        const int ch = (cells[i] & 0xFF) ? cells[i] & 0xFF : ' ';
        int want;
        if (colours < 8)
          want = mono_looks(attr) & looks;
        else
          want = (looks & LOOK_BLINK ? attr : attr & 0x7F);
        const int got = term.cells[i] >> 8;
        ASSERT_EQ(term.cells[i] & 0xFF, ch) << "step " << step << " cell " << i;
        ASSERT_EQ(got, want) << "step " << step << " row " << i / DISP_COLS << " col " << i % DISP_COLS << " attribute "
                             << std::hex << attr;
      }
    }
    t.stop();
    all += drain();
    if (std::string(charset) == "utf8" && colours >= 256) {
      if (e.exact)
        EXPECT_EQ(term.inexact, 0) << "the PC's colours are exact";
      else
        EXPECT_GT(term.inexact, 0) << "a terminal that keeps its palette shows the nearest";
    }

    // Every sequence is the entry's; the mouse modes (and xterm's own Alt
    // mode, which no entry names) only where the terminal has a mouse; CAN,
    // which cancels a sequence cut in half, is a plain control.
    std::set<std::string> foreign;
    for (const std::string& q : sequences(all))
      for (const std::string& n : normal_forms(q)) {
        if (ok.count(n) || n == "\x18") continue;
        if (has_mouse && (n == "\x1b[?1000h" || n == "\x1b[?1002h" || n == "\x1b[?1006h" || n == "\x1b[?1000l" ||
                          n == "\x1b[?1002l" || n == "\x1b[?1006l"))
          continue;
        if (std::string(e.name).find("xterm") == 0 && (n == "\x1b[?1036s" || n == "\x1b[?1036h" || n == "\x1b[?1036r"))
          continue;
        foreign.insert(n);
      }
    std::string list;
    for (const std::string& f : foreign) list += testing::PrintToString(f) + " ";
    EXPECT_TRUE(foreign.empty()) << "not in the entry: " << list;
    EXPECT_EQ(all.find("\x1b[?1003h"), std::string::npos) << "no motion tracking";
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, TermEntries,
                         testing::Values(Entry{"xterm-256color", true}, Entry{"screen-256color", false},
                                         Entry{"tmux-256color", false}, Entry{"linux", false}, Entry{"vt100", false},
                                         Entry{"vt220", false}, Entry{"rxvt-unicode-256color", false}),
                         [](const testing::TestParamInfo<Entry>& i) {
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// A terminal that places the cursor otherwise (ESC Y row col) is refused
// before anything is sent to it, with a sentence that says why.
TEST(TermEntriesRefused, Vt52IsRefusedWithAClearMessage) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  setenv("TERM", "vt52", 1);
  TerminalBackend t(slave, false);
  t.require_cursor_addressing(true);
  EXPECT_FALSE(t.start());
  EXPECT_EQ(t.failure(), TerminalBackend::FOREIGN_CURSOR_ADDRESSING);
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0) << "nothing sent";
  close(slave);
  close(master);
  setenv("TERM", "xterm-256color", 1);
}

}  // namespace
