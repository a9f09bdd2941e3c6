/*
 * Drives the help viewer through a scripted screen and keyboard and checks the index it builds,
 * the files it accepts and the text it draws. The fixture installs snap_and_feed as the stall
 * handler, so a wait for input saves the screen in snaps and delivers the front entry of
 * next_keys. A typical test writes a help file into the temporary directory, opens a Help, fills
 * next_keys, calls display and then reads the saved screens. Both globals are emptied in SetUp,
 * and next_keys must be filled before display, because display returns only when the viewer has
 * closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <utime.h>

#include "toolkit/colour_sets.h"
#include "help/help.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/safe_file.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"

namespace {

// Key codes hold the scan code in the high byte and the character in the low one, as the PC BIOS
// gives them: Esc is 0x01 and 0x1B. Keys without a character have a low byte of 0.
enum { ESC = 0x011B, PGDN = 0x5100, PGUP = 0x4900, UP = 0x4800, DOWN = 0x5000 };

// Every wait for input takes a snapshot of the screen, then delivers the
// next scripted input (Esc when the script is used up): a key, or a click
// (press and release) at a cell with a button.
struct Input {
  // Read only when button is 0, since a nonzero button makes the entry a click.
  uint16_t key;
  // The cell is zero-based. The defaults let a plain key be written as {ESC}.
  int col = 0, row = 0, button = 0;
};
// Holds whole screens, oldest first. snaps[0] is the screen before any scripted input has been
// delivered.
std::vector<std::string> snaps;
std::deque<Input> next_keys;
void snap_and_feed() {
  snaps.push_back(headless::screen_text());
  // Esc keeps coming once the script is used up, so a viewer that does not react to it would wait
  // for ever. The 201st snapshot ends the test with an exception instead.
  if (snaps.size() > 200) throw std::runtime_error("the viewer never finished");
  Input in = {ESC};
  if (!next_keys.empty()) {
    in = next_keys.front();
    next_keys.pop_front();
  }
  if (in.button) {
    // The report without a button puts the mouse on the cell first, so that the press is a change
    // of the button alone. The last report releases it, so no button stays down for the next
    // input.
    msm_report(in.col, in.row, 0);
    msm_report(in.col, in.row, in.button);
    msm_report(in.col, in.row, 0);
  } else {
    kbd_push(in.key, 0);
  }
}
// Button 1 is the default; the scroll bar test passes 2 for the right button. The key is 0 and
// goes unused.
Input click(int col, int row, int button = 1) { return Input{0, col, row, button}; }

// A row of the screen text is DISP_COLS characters and one separator, hence the + 1. With 80
// columns, row 11, column 27 starts at 11 x 81 + 27 = 918. The length is not held to the row, so
// col + len must stay within it.
std::string row_of(const std::string& screen, int row, int col, int len) {
  return screen.substr(static_cast<size_t>(row) * (DISP_COLS + 1) + col, len);
}

// Lines get CR LF, and both bytes count in the index offsets. A line made of a backslash and a
// number is a topic marker.
void write_help(const char* name, const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  TempDir::write(name, std::vector<unsigned char>(s.begin(), s.end()));
}

std::string read_text(const char* name) {
  auto b = TempDir::read(name);
  return std::string(b.begin(), b.end());
}

// Sets whole seconds, so two files given the same t compare as equally old. Call it after the file
// is written, since writing sets the time anew.
void set_mtime(const char* name, time_t t) {
  struct utimbuf u = {t, t};
  utime(name, &u);
}

std::vector<std::string> numbered(int n, const char* fmt = "line %02d") {
  std::vector<std::string> v;
  char buf[64];
  for (int i = 1; i <= n; ++i) {
    snprintf(buf, sizeof buf, fmt, i);
    v.push_back(buf);
  }
  return v;
}

// A help file with the topics given; topic t's lines follow its marker.
std::vector<std::string> topics(std::initializer_list<std::pair<int, std::vector<std::string>>> list) {
  // The leading text puts the first marker at an offset other than 0. A topic with no lines gives
  // two markers in a row.
  std::vector<std::string> v = {"text before the first topic"};
  for (const auto& t : list) {
    v.push_back(std::string("\\").append(std::to_string(t.first)));
    v.insert(v.end(), t.second.begin(), t.second.end());
  }
  return v;
}

class HelpTest : public HeadlessTest {
protected:
  // Bare file names in the tests, whether given to TempDir, fopen or chmod, mean files in this
  // directory.
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(1);
    // The two lists are globals and outlive a test, so the rest of one script would otherwise run
    // in the next test.
    snaps.clear();
    next_keys.clear();
    // The handler is what delivers input, so a short limit keeps the many waits from slowing the
    // tests.
    headless::set_stall_limit_ms(1);
    headless::set_stall_handler(snap_and_feed);
  }
  void TearDown() override {
    // Done here and not at the end of the tests that set it, because a failed ASSERT leaves the
    // test body early and the setting would reach later tests.
    unsetenv("XDG_CACHE_HOME");
    HeadlessTest::TearDown();
  }
  // The notice texts seen at row 10 and 11 (the notice's text rows).
  static bool saw(const std::string& text) {
    // Looks through the whole screen of the snapshots taken since snaps was last cleared. A text
    // broken over two rows is not found.
    for (const auto& s : snaps)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(HelpTest, IndexIsBuiltWhenMissingAndHoldsTheOffsets) {
  // An offset is that of the first byte after the marker line. The a starts at 7 + 4 = 11, and bb
  // at 11 + 3 + 4 = 18.
  write_help("TEST.HLP", {"intro", "\\5", "a", "\\7", "bb"});
  Help h("TEST", menu3_atr);
  EXPECT_EQ(h.open(), 1);
  EXPECT_STREQ(h.index_path(), "./TEST.HDX");
  // "intro\r\n" is 7 bytes, "\5\r\n" 4 more, "a\r\n" 3 more.
  EXPECT_EQ(read_text("TEST.HDX"), "5, 11\n7, 18\n");
  EXPECT_TRUE(snaps.empty());  // the progress notice does not wait
}

TEST_F(HelpTest, IndexDateRule) {
  struct Case {
    const char* what;
    bool exists;
    long index_age;  // seconds the index is older than the help file
    bool rebuilt;
  } cases[] = {
      {"missing", false, 0, true},
      {"older", true, 60, true},
      {"equal", true, 0, false},
      {"newer", true, -60, false},
  };
  // An hour back, so that the index made 60 seconds newer still lies in the past.
  time_t base = time(nullptr) - 3600;
  base -= base % 2;  // DOS times count in two-second steps
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    remove("TEST.HDX");
    write_help("TEST.HLP", {"\\3", "three"});
    set_mtime("TEST.HLP", base);
    if (k.exists) {
      FILE* f = fopen("TEST.HDX", "w");
      fputs("3, 999\n", f);  // a mark: left alone when the index is current
      fclose(f);
      // A negative age gives a later time: -60 sets the index to base + 60.
      set_mtime("TEST.HDX", base - k.index_age);
    }
    Help h("TEST", menu3_atr);
    ASSERT_EQ(h.open(), 1);
    // The mark survives exactly when no rebuild is expected. A rebuilt index would read 3, 4,
    // because the marker line is 4 bytes long.
    EXPECT_EQ(read_text("TEST.HDX") == "3, 999\n", !k.rebuilt);
  }
}

TEST_F(HelpTest, FileIsFoundWithoutRegardToCaseAndNameGetsHlp) {
  write_help("mola.hlp", {"\\1", "hello"});
  Help h("MOLA", menu3_atr);
  // The name keeps the case it was given, while help_path below shows the case found on disk.
  EXPECT_STREQ(h.name, "MOLA.HLP");
  ASSERT_EQ(h.open(), 1);
  EXPECT_STREQ(h.help_path(), "./mola.hlp");
  // The index takes its stem from the file that was found, not from the name asked for.
  EXPECT_TRUE(TempDir::exists("mola.HDX"));
}

TEST_F(HelpTest, MissingHelpFileTellsSoAtOpenAndAtDisplay) {
  Help h("NOSUCHHELP", menu3_atr);
  EXPECT_EQ(h.open(), 0);
  // A single wait: the notice is closed by the Esc that the empty script supplies.
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(row_of(snaps[0], 11, 27, 29), "Sorry, no help file available");
  EXPECT_EQ(row_of(snaps[0], 12, 27, 28), "Check your distrubution disc");
  EXPECT_EQ(row_of(snaps[0], 13, 27, 19), "     for 'MOLA.HLP'");
  // After a failed open, display may still be called; it answers with a notice and returns.
  h.display(1);
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(row_of(snaps[1], 11, 27, 29), "Sorry, no help file available");
  EXPECT_EQ(row_of(snaps[1], 12, 25, 1), "\xC0");  // one line this time
}

TEST_F(HelpTest, IndexThatCannotBeCreated) {
  write_help("TEST.HLP", {"\\1", "x"});
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  EXPECT_EQ(h.make_new_indx("no/such/dir/TEST.HDX"), -1);
  EXPECT_TRUE(saw("Can't create Help Index"));
  // Taken after the failed build, so it shows that the progress notice was removed on the error
  // path too.
  std::string before = headless::screen_text();
  EXPECT_EQ(before.find("Building Help"), std::string::npos);
}

TEST_F(HelpTest, IndexThatCannotBeBuiltAtOpenLeavesHelpUnavailable) {
  write_help("TEST.HLP", {"\\1", "x"});
  // A directory in the index's place makes the build fail even for root, whom permission bits
  // would not stop.
  ASSERT_EQ(mkdir("TEST.HDX", 0700), 0);  // the index cannot be written
  std::string before = headless::screen_text();
  Help h("TEST", menu3_atr);
  EXPECT_EQ(h.open(), 0);
  // Two notices, each with its own wait: first the cause, then the result.
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(row_of(snaps[0], 11, 27, 23), "Can't create Help Index");
  // The progress notice at (11, 30) is gone: no piece of it under the
  // first message.
  EXPECT_EQ(snaps[0].find("Please wait"), std::string::npos);
  EXPECT_EQ(row_of(snaps[1], 11, 27, 17), "Cannot build help");
  EXPECT_EQ(snaps[1].find("Please wait"), std::string::npos);
  EXPECT_EQ(headless::screen_text(), before);
  snaps.clear();
  // The failed open must leave the object in a state where display gives the notice and does not
  // go on to an index.
  h.display(1);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(row_of(snaps[0], 11, 27, 29), "Sorry, no help file available");
}

TEST_F(HelpTest, PlantedLinksAndFifosAreNeverWrittenThroughOrWaitedOn) {
  const std::vector<unsigned char> keep = {'k', 'e', 'e', 'p'};
  struct Case {
    const char* what;
    const char* name;  // planted beside the help file
    bool fifo;
    int opens;  // what open answers
  } cases[] = {
      {"link as the old temporary name", "TEST.HDX.tmp", false, 1},
      {"link as the index", "TEST.HDX", false, 1},
      {"FIFO as the old temporary name", "TEST.HDX.tmp", true, 1},
      {"FIFO as the index", "TEST.HDX", true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The case before has left an entry under one of the two names. For a link, remove takes away
    // the link and not its target.
    remove("TEST.HDX");
    remove("TEST.HDX.tmp");
    ASSERT_TRUE(TempDir::write("keep.k71", keep));
    write_help("TEST.HLP", {"\\1", "one"});
    // The help file is made older than the planted entry, so a check by date alone would take the
    // link for a current index and keep it.
    set_mtime("TEST.HLP", time(nullptr) - 60);
    ASSERT_EQ(k.fifo ? mkfifo(k.name, 0600) : symlink("keep.k71", k.name), 0);
    Help h("TEST", menu3_atr);
    snaps.clear();
    EXPECT_EQ(h.open(), k.opens);  // a FIFO opened for reading would block here
    // The link's target must keep its bytes, whether the index was built or not.
    EXPECT_EQ(TempDir::read("keep.k71"), keep);
    if (k.opens) {
      // The real index was written in place of the link: the text of topic 1 starts after its
      // 4-byte marker line.
      EXPECT_EQ(read_text("TEST.HDX"), "1, 4\n");
      next_keys = {{ESC}};
      h.display(1);
      EXPECT_TRUE(saw("one"));
    } else {
      EXPECT_TRUE(saw("Can't create Help Index"));
    }
  }
}

TEST_F(HelpTest, CacheDirectoryOfAnotherOwnerOrOpenToOthersIsRefused) {
  setenv("XDG_CACHE_HOME", dir.path(), 1);
  char out[PATH_MAX];
  // The call makes the directory itself; the mode is checked below.
  ASSERT_EQ(help_cache_dir(out, sizeof out), 0);
  EXPECT_EQ(std::string(out), std::string(dir.path()) + "/mola");
  struct stat st;
  ASSERT_EQ(stat(out, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  safe_fake_uid(4242);  // made by someone else
  EXPECT_EQ(help_cache_dir(out, sizeof out), -1);
  safe_fake_uid(-1);
  ASSERT_EQ(chmod("mola", 0777), 0);  // as another user's /tmp/mola-<uid> was
  EXPECT_EQ(help_cache_dir(out, sizeof out), -1);
  // Without HOME and XDG_CACHE_HOME the fallback under /tmp is checked too.
  const char* home = getenv("HOME");
  // A copy is needed because the pointer from getenv may no longer be valid once the environment
  // is changed. Afterwards home serves only to tell whether there was a value.
  std::string saved = home ? home : "";
  unsetenv("XDG_CACHE_HOME");
  unsetenv("HOME");
  int got = help_cache_dir(out, sizeof out);
  // Put back before the checks, so that HOME is set again whatever they find.
  if (home) setenv("HOME", saved.c_str(), 1);
  char want[64];
  snprintf(want, sizeof want, "/tmp/mola-%d", static_cast<int>(getuid()));
  EXPECT_STREQ(out, want);
  // What lies under /tmp depends on the machine, so the expected answer is asked of safe_dir_check
  // and not fixed here.
  EXPECT_EQ(got, safe_dir_check(want));
}

// A help file here that someone else could have put or changed is passed
// over, and the notice says why.
TEST_F(HelpTest, AnUntrustedHelpFileHereIsPassedOver) {
  struct Case {
    const char* what;
    // Returns 0 when the file is planted, -2 when the case cannot be made without root; other
    // values fail the test.
    int (*plant)();
    const char* reason;
  } cases[] = {
      {"group-writable", [] { return chmod("TEST.HLP", 0664); }, "others may write to it"},
      {"another user's", [] { return geteuid() == 0 ? chown("TEST.HLP", 65534, 65534) : -2; },
       "it belongs to another user"},
      {"a link", [] { return rename("TEST.HLP", "their.txt") != 0 ? -1 : symlink("their.txt", "TEST.HLP"); },
       "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove("TEST.HLP");
    remove("TEST.HDX");
    write_help("TEST.HLP", {"\\1", "planted text"});
    const int r = c.plant();
    if (r == -2) continue;  // no other owner without root
    ASSERT_EQ(r, 0);
    snaps.clear();
    Help h("TEST", menu3_atr);
    EXPECT_EQ(h.open(), 0);
    EXPECT_STREQ(h.passed_over_reason(), c.reason);
    EXPECT_TRUE(saw("TEST.HLP in this directory is not used:"));
    EXPECT_TRUE(saw(c.reason));
    EXPECT_TRUE(saw("Sorry, no help file available"));  // nothing installed beside the tests
    // No index may be written for a file that was passed over.
    EXPECT_FALSE(TempDir::exists("TEST.HDX"));
  }
}

// The index of a help file that is not the user's own never goes beside
// it; where the cache cannot be used, help still works from a private
// directory of its own, which is gone again once the index is open.
TEST_F(HelpTest, IndexPlacesForHelpThatIsNotTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a help file of another owner";
  ASSERT_EQ(mkdir("shared", 0755), 0);
  write_help("shared/TEST.HLP", {"\\1", "x"});
  ASSERT_EQ(chown("shared/TEST.HLP", 65534, 65534), 0);
  setenv("XDG_CACHE_HOME", (std::string(dir.path()) + "/cache").c_str(), 1);
  {
    Help h("shared/TEST.HLP", menu3_atr);
    EXPECT_EQ(h.open(), 1);
    // rfind with position 0 tests for a prefix: the index name must start with TEST- in the cache,
    // and what follows is left open.
    EXPECT_EQ(std::string(h.index_path()).rfind(std::string(dir.path()) + "/cache/mola/TEST-", 0), 0u)
        << h.index_path();
    EXPECT_FALSE(TempDir::exists("shared/TEST.HDX"));
  }
  // A cache directory of someone else's, as another user's /tmp/mola-<uid>.
  ASSERT_EQ(chown("cache/mola", 65534, 65534), 0);
  // TMPDIR points into the test's own directory, so that anything left behind shows up in the
  // listing below.
  ASSERT_EQ(mkdir("tmp", 0700), 0);
  const char* old_tmp = getenv("TMPDIR");
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  setenv("TMPDIR", (std::string(dir.path()) + "/tmp").c_str(), 1);
  snaps.clear();
  Help h("shared/TEST.HLP", menu3_atr);
  EXPECT_EQ(h.open(), 1);
  // Restored before the checks, and unset again if it was not set before, so that later tests see
  // the old value.
  if (old_tmp)
    setenv("TMPDIR", saved_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // Falling back to the private directory shows no notice.
  EXPECT_TRUE(snaps.empty());
  EXPECT_TRUE(TempDir::names("tmp").empty());
  snaps.clear();
  next_keys.push_back({ESC});
  // The directory is already empty here, so this shows that the index can still be read through
  // the open file.
  h.display(1);
  EXPECT_TRUE(saw("x"));
  EXPECT_FALSE(saw("Sorry"));
}

TEST_F(HelpTest, AnIndexOthersMayWriteIsMadeAnew) {
  write_help("TEST.HLP", {"\\5", "a"});
  // Far in the past, so the index counts as newer and its date gives no reason to rebuild. What is
  // left is its mode.
  set_mtime("TEST.HLP", 1000000);
  FILE* f = fopen("TEST.HDX", "w");
  ASSERT_NE(f, nullptr);
  fputs("5, 999999\n", f);
  fclose(f);
  // Set by chmod, because the umask would take bits away from the mode of a newly created file.
  ASSERT_EQ(chmod("TEST.HDX", 0666), 0);
  Help h("TEST", menu3_atr);
  EXPECT_EQ(h.open(), 1);
  EXPECT_EQ(read_text("TEST.HDX"), "5, 4\n");
  struct stat st;
  ASSERT_EQ(stat("TEST.HDX", &st), 0);
  // 022 are the write bits of group and others.
  EXPECT_EQ(st.st_mode & 022, 0u);
}

TEST_F(HelpTest, ErrorsWhenShowingATopic) {
  // Topic 2 has no lines, and topic 312 is not in the file at all; the two give different
  // messages.
  write_help("TEST.HLP", topics({{1, {"one"}}, {2, {}}, {3, {"three"}}}));
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  std::string before = headless::screen_text();
  struct Case {
    int topic;
    const char* message;
  } cases[] = {
      {2, "Sorry, software bug reading HELP"},  // two markers in a row
      {312, "Invalid Help Index"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.topic);
    snaps.clear();
    h.display(k.topic);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(row_of(snaps[0], 11, 27, strlen(k.message)), k.message);
    EXPECT_EQ(headless::screen_text(), before);
    // No topic text may stay allocated after an error.
    EXPECT_EQ(h.buffer, nullptr);
  }
}

TEST_F(HelpTest, UnreadableIndexEndsTheSearch) {
  write_help("TEST.HLP", {"\\1", "one"});
  FILE* f = fopen("TEST.HDX", "w");
  fputs("garbage\n", f);
  fclose(f);
  // Makes the garbage index newer than the help file. Otherwise open would rebuild it and the bad
  // line would not be read.
  set_mtime("TEST.HLP", time(nullptr) - 100);
  Help h("TEST", menu3_atr);
  // Opening does not look at the index lines, so the error appears at display.
  ASSERT_EQ(h.open(), 1);
  h.display(1);
  EXPECT_TRUE(saw("Invalid Help Index"));
}

TEST_F(HelpTest, TenLineTopicOpensTheSmallBoxAndClosesOnlyOnEsc) {
  write_help("TEST.HLP", topics({{9, numbered(10)}}));
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  std::string before = headless::screen_text();
  next_keys = {{0x1E61}, {PGDN}, click(20, 8)};  // a key, PgDn, a click: ignored
  h.display(9);
  // Three ignored inputs give three waits, and the fourth is ended by the Esc from the empty
  // script.
  ASSERT_EQ(snaps.size(), 4u);
  const std::string& s = snaps[0];
  // Frame characters are those of code page 437: DA is the upper left corner, C0 the lower left,
  // B3 and C4 the straight lines. Ten text lines and two frame rows make the 12 rows 5..16.
  EXPECT_EQ(row_of(s, 5, 10, 1), "\xDA");  // box rows 5..16
  EXPECT_EQ(row_of(s, 16, 10, 1), "\xC0");
  EXPECT_EQ(row_of(s, 5, 37, 6), "[HELP]");
  EXPECT_EQ(row_of(s, 6, 11, 7), "line 01");
  EXPECT_EQ(row_of(s, 15, 11, 7), "line 10");
  EXPECT_EQ(row_of(s, 6, 71, 1), "\xB3");  // frame, no scroll bar
  EXPECT_EQ(row_of(s, 16, 60, 6), std::string(6, '\xC4'));
  EXPECT_EQ(snaps[3], s);  // still open after the keys
  EXPECT_EQ(headless::screen_text(), before);
}

TEST_F(HelpTest, ElevenLineTopicScrolls) {
  // One line more than the ten text rows, the smallest topic that scrolls.
  write_help("TEST.HLP", topics({{9, numbered(11)}}));
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  next_keys = {{DOWN}};
  h.display(9);
  ASSERT_EQ(snaps.size(), 2u);
  // 1F is the triangle pointing down and 1E the one pointing up. They stand in the frame on the
  // side where more text lies.
  EXPECT_EQ(row_of(snaps[0], 16, 60, 6), "More \x1f");
  EXPECT_EQ(row_of(snaps[0], 5, 60, 6), std::string(6, '\xC4'));
  EXPECT_EQ(row_of(snaps[0], 6, 71, 1), "\x18");  // the scroll bar's arrows
  EXPECT_EQ(row_of(snaps[0], 15, 71, 1), "\x19");
  EXPECT_EQ(row_of(snaps[1], 6, 11, 7), "line 02");
  EXPECT_EQ(row_of(snaps[1], 5, 60, 6), "More \x1e");
  EXPECT_EQ(row_of(snaps[1], 16, 60, 6), std::string(6, '\xC4'));
}

TEST_F(HelpTest, PagingThroughFortyLines) {
  write_help("TEST.HLP", topics({{20, numbered(45)}}));  // only 40 are kept
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  for (uint16_t k : {PGDN, PGDN, PGDN, PGDN, PGDN, PGUP, PGUP, PGUP, PGUP, PGUP, UP, DOWN}) next_keys.push_back({k});
  h.display(20);
  std::vector<std::string> first_rows;
  for (const auto& s : snaps) first_rows.push_back(row_of(s, 6, 11, 7));
  // A page moves 9 of the 10 rows, so one line stays in view: 1, 10, 19, 28. The last possible top
  // is 40 - 10 + 1 = 31. Going back gives 22, 13, 4 and then stops at 1. Twelve keys make 13
  // snapshots, the first before any key.
  std::vector<std::string> want = {"line 01", "line 10", "line 19", "line 28", "line 31", "line 31", "line 22",
                                   "line 13", "line 04", "line 01", "line 01", "line 01", "line 02"};
  EXPECT_EQ(first_rows, want);
  EXPECT_EQ(row_of(snaps[4], 15, 11, 7), "line 40");
  EXPECT_EQ(row_of(snaps[4], 16, 60, 6), std::string(6, '\xC4'));  // at the end
  EXPECT_EQ(row_of(snaps[4], 5, 60, 6), "More \x1e");
  EXPECT_EQ(row_of(snaps[3], 16, 60, 6), "More \x1f");
  EXPECT_EQ(h.line_count, 40);
}

TEST_F(HelpTest, ScrollBarThumbAndRightButton) {
  write_help("TEST.HLP", topics({{20, numbered(40)}}));
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  std::string before = headless::screen_text();
  // The track runs over rows 7..14: its last cell is 100 per cent, its
  // first 0; the right button closes the box.
  next_keys = {click(71, 14), click(71, 7), click(40, 10, 2)};
  h.display(20);
  std::vector<std::string> first_rows;
  for (const auto& s : snaps) first_rows.push_back(row_of(s, 6, 11, 7));
  // A snapshot is taken at every wait, so moves without a change repeat.
  ASSERT_GE(first_rows.size(), 3u);
  EXPECT_EQ(first_rows.front(), "line 01");
  EXPECT_NE(std::find(first_rows.begin(), first_rows.end(), "line 31"), first_rows.end());
  EXPECT_EQ(first_rows.back(), "line 01");
  EXPECT_EQ(row_of(snaps.back(), 7, 71, 1), "\xB2");  // thumb back at the top
  // An empty queue shows that the box stayed open until the right click was delivered.
  EXPECT_TRUE(next_keys.empty());
  EXPECT_EQ(headless::screen_text(), before);
}

TEST_F(HelpTest, LongLinesAreSplitAndLineEndsMakeNoExtraLines) {
  std::string l70(70, 'x');
  // 59 x and then 11 letters: the cut must fall exactly between them.
  l70.replace(59, 11, "ABCDEFGHIJK");
  write_help("TEST.HLP", topics({{4, {l70, std::string(59, 'y'), std::string(58, 'z'), "end"}}}));
  Help h("TEST", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  h.display(4);
  ASSERT_EQ(snaps.size(), 1u);
  const std::string& s = snaps[0];
  EXPECT_EQ(row_of(s, 6, 11, 60), std::string(59, 'x') + " ");
  EXPECT_EQ(row_of(s, 7, 11, 12), "ABCDEFGHIJK ");
  EXPECT_EQ(row_of(s, 8, 11, 60), std::string(59, 'y') + " ");
  EXPECT_EQ(row_of(s, 9, 11, 60), std::string(58, 'z') + "  ");
  EXPECT_EQ(row_of(s, 10, 11, 4), "end ");
  // The line of 70 gives two rows and the others one each. The line of exactly 59 must not add an
  // empty row for its line end.
  EXPECT_EQ(h.line_count, 5);
  EXPECT_EQ(row_of(s, 11, 10, 1), "\xC0");  // five lines: box of 7 rows
}

TEST_F(HelpTest, ShippedHelpFileHasEveryTopicTheProgramAsksFor) {
  const char* src = getenv("MOLA_SOURCE_DIR");
  // Without the variable, the source tree is found from this file's path, cut at its last /tests/:
  // /src/tests/help/help_test.cpp gives /src.
  std::string here = __FILE__;
  std::string path =
      src && *src ? std::string(src) + "/help/MOLA.HLP" : here.substr(0, here.rfind("/tests/")) + "/help/MOLA.HLP";
  auto bytes = TempDir::read(path.c_str());
  ASSERT_FALSE(bytes.empty()) << path;
  // Works on a copy, so the index is made here and not in the source tree.
  TempDir::write("MOLA.HLP", bytes);
  Help h("MOLA", menu3_atr);
  ASSERT_EQ(h.open(), 1);
  // The list is kept by hand: a topic number new to the program is checked only after it is added
  // here or to the ranges below.
  std::vector<int> wanted = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 14, 18, 19, 90, 91, 92, 96};
  for (int t = 300; t <= 312; ++t) wanted.push_back(t);
  for (int t = 70; t <= 79; ++t) wanted.push_back(t);
  for (int t = 120; t <= 126; ++t) wanted.push_back(t);
  for (int t : wanted) {
    SCOPED_TRACE(t);
    snaps.clear();
    h.display(t);
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(row_of(snaps[0], 5, 37, 6), "[HELP]");
    EXPECT_FALSE(saw("Invalid Help Index"));
    EXPECT_FALSE(saw("software bug"));
  }
  // Every line ends CR LF and fits the box.
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0, n;
  while ((n = text.find('\n', at)) != std::string::npos) {
    // Keeps n - 1 from reaching back before the line when a line feed stands alone.
    ASSERT_GT(n, at);
    EXPECT_EQ(text[n - 1], '\r');
    // n - 1 - at is the length without CR LF: abc at offset 0 has its line feed at 4, which gives
    // 3.
    EXPECT_LE(n - 1 - at, 59u) << text.substr(at, n - at);
    at = n + 1;
  }
  // Text after the last line feed would leave at short of the end.
  EXPECT_EQ(at, text.size());
}

TEST_F(HelpTest, OddHelpFilesNeverCrashOrHang) {
  struct Case {
    const char* what;
    // A std::string, because the binary case holds a zero byte in its middle and gives its length
    // explicitly.
    std::string text;
    // A number too large for an int is found under the largest int, 2147483647; a negative one is
    // found as written.
    int topic;
    const char* expect;  // a text on the screen while the viewer waits
  } cases[] = {
      {"no line ends", "\\1" + std::string(300, 'q'), 1, "qqqqqqqqqqqqqqqqqqqq"},
      {"bare line feeds", "\\2\nunix line\n", 2, "unix line"},
      {"binary", std::string("\\3\r\n\x01\x02\t\x1b[2J\0\xff\r\n", 16), 3, "HELP"},
      {"huge number", "\\99999999999999\r\nbig\r\n", 2147483647, "big"},
      {"negative", "\\-5\r\nminus\r\n", -5, "minus"},
      {"empty file", "", 1, "Invalid Help Index"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    snaps.clear();
    // The cases follow within moments, so the last case's index could count as current for the new
    // file.
    remove("ODD.HDX");
    TempDir::write("ODD.HLP", std::vector<unsigned char>(k.text.begin(), k.text.end()));
    Help h("ODD", menu3_atr);
    ASSERT_EQ(h.open(), 1);
    std::string before = headless::screen_text();
    h.display(k.topic);
    EXPECT_TRUE(saw(k.expect));
    EXPECT_EQ(headless::screen_text(), before);
  }
}

}  // namespace
