// The main screen on the headless console: layout, status fields, hot keys,
// the quit check and menu help.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>
#include "app/kr710.h"
#include "editing/help_link.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "files/unsaved.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/backend.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"
#include "toolkit/ztui.h"

namespace {
std::size_t refuse_size = 0;  // the next no-throw new of this size fails
}  // namespace

// Screen objects are made with the no-throw new; this program's own
// replacement of it lets a test refuse one of them.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (refuse_size != 0 && n == refuse_size) {
    refuse_size = 0;
    return nullptr;
  }
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

std::vector<int> topics;
void record_topic(int t) { topics.push_back(t); }

// A small set-up: group 1 with 14 channels, group 2 with 3.
std::vector<unsigned char> sample_image() {
  reset_model();
  channels.group_size[0] = 14;
  channels.group_size[1] = 3;
  for (int i = 0; i < 17; ++i) {
    Channel& c = channels.ch[i];
    c.in_use = 1;
    c.rx = c.tx = 146.0 + i * 0.025;
  }
  eeprom_data[0x038] = 0x0A;  // 17.25 MHz, 100 ms: nothing for the check to find
  eeprom_data[0x039] = 0xC8;
  eeprom_data[0x041] = 20;
  format(eeprom_data);
  std::vector<unsigned char> v(eeprom_data, eeprom_data + EEPROM_SIZE);
  reset_model();
  return v;
}

class MainScreenTest : public HeadlessTest {
protected:
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    set_colour_sets(1);
    topics.clear();
    help_hook = record_topic;
  }
  void TearDown() override {
    refuse_size = 0;
    HeadlessTest::TearDown();
  }
  // Runs the main screen until it returns; the script must end it.
  int run() { return kr710(); }
};

TEST_F(MainScreenTest, CtrlF1QuitsAtOnceWhenNothingChanged) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  EXPECT_EQ(channels.first, 1);
  EXPECT_EQ(channels.last, 14);
}

// Captures the screen from inside the loop through the help hook: F1 over
// the table asks for a topic, and the hook copies the screen then.
std::string captured;
void capture(int t) {
  topics.push_back(t);
  captured = headless::screen_text();
}

TEST_F(MainScreenTest, MainScreenAsDrawn) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  help_hook = capture;
  headless::pause_ms(200);  // the clock shows at the first tick
  headless::key(K_F1);
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(topics, std::vector<int>{300});
  auto row = [](int r) { return captured.substr(r * 81, 80); };
  EXPECT_EQ(row(0).substr(0, 26), " Files  Edit  Radio  Help ");
  EXPECT_EQ(row(0).substr(70, 8), "12:00:00");
  EXPECT_EQ(row(2).substr(25, 25), "MOLA for KR-710 -- v 1.00");
  EXPECT_EQ(row(4).substr(0, 11), "Clock Index");
  EXPECT_EQ(row(5).substr(0, 9), "Freq Band");
  EXPECT_EQ(row(4).substr(28, 8), "First IF");
  EXPECT_EQ(row(5).substr(28, 8), "Ref XTAL");
  EXPECT_EQ(row(4).substr(55, 4), "File");
  EXPECT_EQ(row(5).substr(55, 8), "COM Port");
  EXPECT_EQ(row(6).substr(55, 7), "Printer");
  EXPECT_EQ(row(4).substr(66, 14), "defaultv.k71  ");
  EXPECT_EQ(row(5).substr(66, 4), "COM1");
  EXPECT_EQ(row(6).substr(66, 4), "LPT1");
  EXPECT_EQ(row(5).substr(12, 13), "VHF          ");
  EXPECT_EQ(row(4).substr(39, 7), "17.7MHz");
  EXPECT_EQ(row(8), "GROUP 1    ( 14 Channels)                                      75 Channels Left ");
  EXPECT_EQ(row(11).substr(0, 26), "  Ch#  Tag    RX  Freq   T");
  EXPECT_EQ(row(12).substr(0, 24), "    1  ----  146.00000  ");
  EXPECT_EQ(row(23).substr(0, 7), "   12  ");
  const std::string msg = " F1 for Help   F2 for Next Group                          F10 for Menus";
  EXPECT_EQ(row(24), msg + std::string(80 - msg.size(), ' '));
}

// Hands everything to the headless console and keeps each screen presented.
class PresentRecorder : public ConsoleBackend {
public:
  ConsoleBackend& inner = backend();
  std::vector<std::string> shots;
  bool start() override { return inner.start(); }
  void stop() override { inner.stop(); }
  void present(const cell_t* cells, const CursorState& cur) override {
    std::string s;
    for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) s += static_cast<char>(cells[i] & 0xFF);
    if (shots.empty() || shots.back() != s) shots.push_back(s);
    inner.present(cells, cur);
  }
  int wait_input(int timeout_ms, int extra_fd) override { return inner.wait_input(timeout_ms, extra_fd); }
  void beep(int freq, int ms) override { inner.beep(freq, ms); }
  long now_ms() override { return inner.now_ms(); }
  long time_of_day_ms() override { return inner.time_of_day_ms(); }
};

TEST_F(MainScreenTest, CompleteScreenComesFirstThenTheClockIndex) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  PresentRecorder rec;
  set_backend(&rec);
  headless::key(K_CTRL_F1);
  int r = run();
  set_backend(nullptr);
  EXPECT_EQ(r, 1);
  ASSERT_GE(rec.shots.size(), 2u);
  auto cells = [&](size_t shot, int row, int col, int n) { return rec.shots[shot].substr(row * DISP_COLS + col, n); };
  // Clock, title, labels and table all there at once, the index still to come.
  EXPECT_EQ(cells(0, 0, 70, 8), "12:00:00");
  EXPECT_EQ(cells(0, 2, 25, 25), "MOLA for KR-710 -- v 1.00");
  EXPECT_EQ(cells(0, 4, 0, 11), "Clock Index");
  EXPECT_EQ(cells(0, 4, 66, 8), "defaultv");
  EXPECT_EQ(cells(0, 23, 0, 7), "   12  ");
  EXPECT_EQ(cells(0, 4, 12, 12), std::string(12, ' '));
  char index[16];
  snprintf(index, sizeof index, "%ld", static_cast<long>(count_10ms));
  EXPECT_EQ(cells(1, 4, 12, strlen(index)), index);
  EXPECT_GT(count_10ms, 0);
}

TEST_F(MainScreenTest, LongFileNameIsCutAtTheScreenEdge) {
  ASSERT_TRUE(TempDir::write("A-Very-Long-Set-Up-Name.k71", sample_image()));
  snprintf(curr_file, sizeof curr_file, "%s", "A-Very-Long-Set-Up-Name.k71");
  help_hook = capture;
  headless::key(K_F1);
  headless::key(K_CTRL_F1);
  // Shown in lower case; the name itself keeps its case, so that a save
  // goes to the same file.
  EXPECT_EQ(run(), 1);
  auto row = [](int r) { return captured.substr(r * 81, 80); };
  EXPECT_EQ(row(4).substr(66, 14), "a-very-long-s\xAF");
  EXPECT_EQ(row(5).substr(0, 9), "Freq Band");
  EXPECT_STREQ(curr_file, "A-Very-Long-Set-Up-Name.k71");
}

TEST_F(MainScreenTest, NamesWithControlCharactersAndUtf8InTheStatusField) {
  struct Case {
    const char* name;
    const char* shown;  // the 14 cells of the field
  } cases[] = {
      {"a\nb.k71", "a?b.k71       "},
      {"\x1b[2J.k71", "?[2j.k71      "},
      {"f\xC3\xBCnf\xE2\x82\xAC.k71", "f\x81nf?.k71     "},  // u-umlaut has its glyph, the euro sign none
      {"\xDF\xFF.k71", "??.k71        "},                    // bytes that are no UTF-8
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kr710_reset();
    ASSERT_TRUE(TempDir::write(k.name, sample_image()));
    snprintf(curr_file, sizeof curr_file, "%s", k.name);
    help_hook = capture;
    headless::key(K_F1);
    headless::key(K_CTRL_F1);
    EXPECT_EQ(run(), 1);
    auto row = [](int r) { return captured.substr(r * 81, 80); };
    EXPECT_EQ(row(4).substr(66, 14), k.shown);
    EXPECT_EQ(row(5).substr(0, 9), "Freq Band");
    EXPECT_STREQ(curr_file, k.name);
  }
}

TEST_F(MainScreenTest, MissingStartFileGivesNone) {
  headless::key(K_ENTER);  // the read's notice
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  EXPECT_STREQ(curr_file, "<NONE>");
}

// The stall handler copies the screen as the script runs dry, then ends
// the test's run of the loop.
void capture_and_stop() {
  captured = headless::screen_text();
  throw std::runtime_error("script ended");
}
void mark_edited(int t) {
  topics.push_back(t);
  data_edited = 1;
}

TEST_F(MainScreenTest, QuitCheckAsksWhenEdited) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  help_hook = mark_edited;
  headless::key(K_F1);       // marks the data as changed
  headless::key(K_CTRL_F1);  // asks; n goes on
  headless::type("n");
  headless::key(K_ALT_F);  // EXit asks too; y quits
  headless::type("x");
  headless::type("y");
  EXPECT_EQ(run(), 1);
}

TEST_F(MainScreenTest, QuitQuestionText) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  help_hook = mark_edited;
  headless::set_stall_handler(capture_and_stop);
  headless::key(K_F1);
  headless::key(K_CTRL_F1);
  EXPECT_THROW(run(), std::runtime_error);
  auto row = [](int r) { return captured.substr(r * 81, 80); };
  EXPECT_NE(row(9).find("Data changed,"), std::string::npos);
  EXPECT_NE(row(10).find("Quit without saving?"), std::string::npos);
}

TEST_F(MainScreenTest, F2StepsTheGroupAndShiftF9ShowsTheDump) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  help_hook = capture;
  headless::key(K_F2);
  headless::key(K_F1);  // capture: group 2
  headless::key(K_SHIFT_F9);
  headless::key(K_F1);   // a key in the dump steps a page; the topic
  headless::key(K_ESC);  // is not asked there, so Esc closes it
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(captured.substr(8 * 81, 25), "GROUP 2    (  3 Channels)");
}

TEST_F(MainScreenTest, HelpOnMenuItems) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  headless::key(K_ALT_E);
  headless::key(K_F1);  // Hardware highlighted: topic 7, then back to the menu
  headless::key(K_F1);  // still on Hardware
  headless::key(K_ESC);
  headless::key(K_ALT_F);
  headless::key(K_UP);  // wraps to EXit: no topic
  headless::key(K_F1);
  headless::key(K_ESC);
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(topics, (std::vector<int>{7, 7}));
}

TEST_F(MainScreenTest, ClockIndexIsCalibratedOnce) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  int32_t first = count_10ms;
  EXPECT_GT(first, 0);
  headless::key(K_CTRL_F1);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(count_10ms, first);
}

// After a configuration change the screen is built again; when its frame
// cannot be had the program ends at once, without waiting for a key, and
// the edits stay.
TEST_F(MainScreenTest, WithoutItsFrameTheMainScreenEndsKeepingTheEdits) {
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
  headless::key(K_CTRL_F1);
  ASSERT_EQ(run(), 1);
  ASSERT_TRUE(rescues_of("DEFAULTV.K71").empty());

  data_edited = 1;
  refuse_size = sizeof(zTUI);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(refuse_size, 0u);
  EXPECT_EQ(rescues_of("DEFAULTV.K71").size(), 1u);
}

}  // namespace
