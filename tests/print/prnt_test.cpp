/*
 * Tests the report in two layers: first its text, compared with a golden copy and with expected
 * fragments, then the whole printing dialogue on a headless screen and keyboard. Both start from
 * one known set-up written into the model's globals, and a test that needs other values changes
 * them after that. Environment variables name the target, which may be a file, a device or a
 * command. Keys or a stall handler have to be in place before the dialogue starts, because the
 * call returns only when it is over; screens recorded on the way are examined afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/criterr.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/signal.h"
#include "platform/device_error.h"
#include "platform/fileio.h"
#include "platform/keyboard.h"
#include "print/prnt.h"
#include "support/headless_fixture.h"
#include "support/proc_group.h"
#include "support/tempdir.h"
#include "toolkit/criterr.h"

namespace {

std::string report_text() {
  char* buf = nullptr;
  size_t len = 0;
  // The stream's buffer and length are reliable only after a flush or close, so fclose comes
  // before the string is built. The buffer is malloc'd by the stream and is ours to free.
  FILE* f = open_memstream(&buf, &len);
  print_report(f);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  // The test is <= so that text ending in a line end yields a last empty piece: "a\n" gives "a"
  // and "", while "a" gives only "a". A missing final line end therefore changes the count.
  while (at <= s.size()) {
    size_t nl = s.find('\n', at);
    if (nl == std::string::npos) {
      out.push_back(s.substr(at));
      break;
    }
    out.push_back(s.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// A non-empty MOLA_SOURCE_DIR wins; otherwise the golden file is looked for next to this source,
// by the path the compiler was given.
std::string golden_path() {
  const char* src = getenv("MOLA_SOURCE_DIR");
  if (src && *src) return std::string(src) + "/tests/print/report.golden";
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/report.golden";
}

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for itself.
std::string read_all(const std::string& name) {
  std::string s;
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// tx is taken as given and not worked out from rx, shift and offset, so callers keep them
// consistent: 145.6 with SHIFT_MINUS and 0.6 goes with 145.0. Only SHIFT_DUP gets a transmit
// frequency of its own.
Channel make(double rx, int shift, double offset, double tx) {
  Channel c;
  c.in_use = 1;
  c.rx = rx;
  c.shift = static_cast<int16_t>(shift);
  c.offset = offset;
  c.tx = tx;
  c.tx_mode = shift == SHIFT_DUP ? TX_OWN : TX_FOLLOWS;
  c.no_offset = shift == SHIFT_SIMP || shift == SHIFT_DUP;
  return c;
}

// A known set-up: three groups with channels, one empty group in between
// and one whose channels are all out of use.
void known_setup() {
  snprintf(curr_file, sizeof curr_file, "DEFAULTV.K71");
  hardware = Hardware();
  common = CommonParams();
  common.tone_lockout = 1;
  common.sq_level = 12;
  misc = MiscParams();
  misc.tx_timer = 6;
  misc.apo_time = 0;
  misc.rx_save = 11;
  misc.dual_watch = 1;
  channels = Channels();
  // Groups take channels one after another, so these sizes fix who owns what: group 1 has ch[0] to
  // ch[7], group 2 none, group 3 ch[8] to ch[10], group 4 ch[11] and ch[12]. Changing a size moves
  // all later groups.
  int8_t sizes[GROUP_COUNT] = {8, 0, 3, 2, 0, 0, 0, 0, 0};
  memcpy(channels.group_size, sizes, sizeof sizes);

  Channel* ch = channels.ch;
  ch[0] = make(146.52, SHIFT_SIMP, 0.0, 146.52);
  ch[0].tag_shown = 1;
  snprintf(ch[0].tag, sizeof ch[0].tag, "HOME");
  ch[0].enc = 12;  // 100.0
  ch[0].power = 1;
  ch[0].step = 2;
  ch[1] = make(145.6, SHIFT_MINUS, 0.6, 145.0);
  // Index 0 is a real tone here, so the report must not take zero for "no tone".
  ch[1].dec = ch[1].enc = 0;  // 67.0
  ch[1].scan = 1;
  ch[1].clock_shift = 1;
  ch[2] = make(147.0, SHIFT_SIMP, 0.0, 147.0);
  ch[2].in_use = 0;                         // not in use: left out
  ch[3] = make(0.0, SHIFT_SIMP, 0.0, 0.0);  // no RX frequency: left out
  ch[4] = make(155.5, SHIFT_DUP, 0.0, 150.1);
  ch[4].step = 5;
  ch[4].tag_shown = 1;
  snprintf(ch[4].tag, sizeof ch[4].tag, "R2");
  ch[5] = make(151.0125, SHIFT_PLUS, 5.0, 156.0125);
  ch[5].dec = 20;  // 131.8
  ch[5].enc = 38;  // 250.3
  ch[5].step = 6;
  ch[6] = make(160.0, SHIFT_SIMP, 0.0, 160.0);
  ch[6].tx_mode = TX_INHIBIT;  // channel 7
  ch[7] = make(173.995, SHIFT_PLUS, 0.05, 174.045);
  ch[7].step = 1;
  // Group 3 (channels 9..11) holds nothing in use.
  for (int i = 8; i < 11; ++i) ch[i].in_use = 0;
  ch[11] = make(138.0, SHIFT_MINUS, 9.95, 128.05);
  ch[11].step = 4;
  ch[12] = make(139.0, SHIFT_SIMP, 0.0, 139.0);
  ch[12].step = 3;
  ch[12].scan = 1;

  mola::signal = SignalParams();
  snprintf(mola::signal.dtmf_code[0], sizeof mola::signal.dtmf_code[0], "123");
  snprintf(mola::signal.dtmf_code[9], sizeof mola::signal.dtmf_code[9], "*#0A-----------");
}

TEST(PrintReport, MatchesTheGoldenReportLineByLine) {
  known_setup();
  std::string golden = read_all(golden_path());
  ASSERT_FALSE(golden.empty()) << golden_path();
  std::vector<std::string> want = split_lines(golden);
  std::vector<std::string> got = split_lines(report_text());
  // The loop stops at the shorter of the two texts; the size check after it catches lines that are
  // missing or extra at the end.
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

TEST(PrintReport, FileNameLineShowsNamesAsTheScreenDoes) {
  known_setup();
  // Plain letters come out in lower case, the two UTF-8 bytes C3 9C become the single code page
  // 437 byte 9A, and the escape and carriage return each become a question mark, so no control
  // byte reaches the printer.
  snprintf(curr_file, sizeof curr_file, "F\xC3\x9CNF\x1B\r.K71");
  std::string r = report_text();
  EXPECT_NE(r.find("File Name: f\x9Anf??.k71  \n"), std::string::npos);
  snprintf(curr_file, sizeof curr_file, "DEFAULTV.K71");
}

TEST(PrintReport, PowerSavingLineForms) {
  // Both settings are indexes, not times: timer 6 prints 10 mins and apo 3 prints 8 Hrs. Timer 7
  // has no time to show, and its raw number appears in brackets.
  struct Case {
    int tx_timer, apo;
    const char* timer_line;
    const char* apo_line;  // nullptr: no line
  } cases[] = {
      {0, 0, "     Tx Timeout Timer:     Off\n", nullptr},
      {6, 0, "     Tx Timeout Timer:     10  mins\n", nullptr},
      {1, 1, "     Tx Timeout Timer:     1   mins\n", "     Auto switch off after 0.5 Hr \n"},
      {7, 3, "     Tx Timeout Timer:     (7) mins\n", "     Auto switch off after 8 Hrs  \n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tx_timer);
    known_setup();
    misc.tx_timer = static_cast<int16_t>(k.tx_timer);
    misc.apo_time = static_cast<int16_t>(k.apo);
    std::string r = report_text();
    EXPECT_NE(r.find(k.timer_line), std::string::npos);
    // Joining the pieces also checks the order: the switch-off line stands directly between the
    // timer line and the receive save line.
    if (k.apo_line)
      EXPECT_NE(r.find(std::string(k.timer_line) + k.apo_line + "     Receive Save Mode:"), std::string::npos);
    else
      EXPECT_EQ(r.find("Auto switch off"), std::string::npos);
  }
}

TEST(PrintReport, OddCountsNeverWalkPastTheChannels) {
  known_setup();
  // The sizes add up to 140. Group 1 takes channels 1 to 90, so group 9 starts at 91 and would run
  // to 140; the report has to stop after 99 and still print the group's heading.
  int8_t sizes[GROUP_COUNT] = {90, 0, 0, 0, 0, 0, 0, 0, 50};
  memcpy(channels.group_size, sizes, sizeof sizes);
  for (int i = 0; i < 100; ++i) channels.ch[i] = make(150.0, SHIFT_SIMP, 0.0, 150.0);
  std::string r = report_text();
  EXPECT_NE(r.find("   99 "), std::string::npos);
  EXPECT_EQ(r.find("  100 "), std::string::npos);
  EXPECT_NE(r.find("GROUP 9:"), std::string::npos);
}

TEST(PrintReport, PrinterTextEndsEveryLineWithCrLf) {
  known_setup();
  size_t len = 0;
  char* t = printer_text(&len);
  ASSERT_NE(t, nullptr);
  std::string s(t, len);
  free(t);
  std::string plain = report_text();
  std::string expect;
  // The expected text is the plain report with a carriage return put before each line end, so the
  // two forms can differ in nothing else.
  for (char c : plain) {
    if (c == '\n') expect += '\r';
    expect += c;
  }
  EXPECT_EQ(s, expect);
}

// Runs printout() with the error handler installed and both ports reset. The temporary directory
// is a member, so it exists before SetUp and outlasts TearDown.
class PrintoutTest : public HeadlessTest {
protected:
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(1);
    known_setup();
    lpt = 0;
    handler = std::make_unique<zCEHandler>(crit_err_handler);
  }
  // Undoes SetUp in reverse: the error handler goes while the headless base is still up. The
  // variables belong to the whole process and would otherwise reach the next test.
  void TearDown() override {
    handler.reset();
    unsetenv("MOLA_LPT1");
    unsetenv("MOLA_LPT2");
    lpt = 0;
    HeadlessTest::TearDown();
  }
  std::unique_ptr<zCEHandler> handler;
  // Built from the globals as they stand at the call, so it matches a printout only while the
  // set-up is unchanged.
  static std::string expected() {
    size_t len = 0;
    char* t = printer_text(&len);
    std::string s(t, len);
    free(t);
    return s;
  }
};

TEST_F(PrintoutTest, AnyNonzeroPortPrintsOnLpt2) {
  setenv("MOLA_LPT1", "lpt1.txt", 1);
  setenv("MOLA_LPT2", "lpt2.txt", 1);
  for (int port : {0, 1, 5, -1}) {
    SCOPED_TRACE(port);
    // Both files go before each round, or one left by the previous port would upset the check that
    // the other port stayed unused.
    remove("lpt1.txt");
    remove("lpt2.txt");
    lpt = static_cast<int16_t>(port);
    std::string before = headless::screen_text();
    // Key codes hold the scan code in the high byte and the character in the low one: 0x15 and
    // 0x79, the letter y. The key is queued first, so the question finds it waiting.
    headless::key(0x1579);  // y
    EXPECT_EQ(printout(), 1);
    // What the message line then says.
    EXPECT_EQ(report_went(), port ? " Report sent to LPT2: lpt2.txt" : " Report sent to LPT1: lpt1.txt");
    EXPECT_EQ(read_all(port ? "lpt2.txt" : "lpt1.txt"), expected());
    EXPECT_FALSE(TempDir::exists(port ? "lpt1.txt" : "lpt2.txt"));
    EXPECT_EQ(headless::screen_text(), before);
  }
}

TEST_F(PrintoutTest, DecliningPrintsNothing) {
  setenv("MOLA_LPT1", "lpt1.txt", 1);
  headless::key(0x316E);  // n
  EXPECT_EQ(printout(), 0);
  EXPECT_FALSE(TempDir::exists("lpt1.txt"));
  // A command, and a target too long for the line, which keeps its end.
  setenv("MOLA_LPT1", "|lp -d office", 1);
  lpt = 0;
  EXPECT_EQ(report_went(), " Report sent to LPT1: into the command lp -d office");
  // The target is 11 + 80 + 11 = 102 characters and the text before it takes 22, too much for a
  // line of 79. The start of the path is given up, so the file name stays readable.
  setenv("MOLA_LPT1", ("/very/long/" + std::string(80, 'd') + "/report.txt").c_str(), 1);
  EXPECT_EQ(report_went().size(), 79u);
  EXPECT_EQ(report_went().substr(79 - 11), "/report.txt");
}

// The screens of each wait for a key, answered in turn from a script.
std::vector<std::string> stalls;
std::vector<uint16_t> answers;
// Takes the screen before pushing a key, so stalls[i] shows what answers[i] replied to. Once the
// script runs out it answers with Esc, and the eleventh wait throws, so that an endless dialogue
// fails instead of hanging.
void snap_and_answer() {
  stalls.push_back(headless::screen_text());
  if (stalls.size() > 10) throw std::runtime_error("the printout never finished");
  kbd_push(stalls.size() <= answers.size() ? answers[stalls.size() - 1] : 0x011B, 0);
}
std::string rect(const std::string& screen, int row, int col, int rows, int cols) {
  std::string out;
  for (int r = row; r < row + rows; ++r)
    out += screen.substr(static_cast<size_t>(r) * (DISP_COLS + 1) + col, cols) + "\n";
  return out;
}

TEST_F(PrintoutTest, CancelledDeviceErrorLeavesNoEdgeAndSaysSo) {
  setenv("MOLA_LPT1", "/dev/no-such-printer", 1);
  std::string before = headless::screen_text();
  headless::key(0x1C0D);  // Enter: yes
  stalls.clear();
  answers = {0x2E63, 0x1C0D};  // c in the box, then any key for the notice
  headless::set_stall_handler(snap_and_answer);
  printout();
  ASSERT_EQ(stalls.size(), 2u);
  EXPECT_NE(rect(stalls[0], 10, 26, 1, 27).find("Not ready"), std::string::npos);
  // Column 25, where the notice's left edge was, shows the table again.
  EXPECT_EQ(rect(stalls[0], 8, 25, 4, 1), rect(before, 8, 25, 4, 1));
  // Both edges and the 20 characters between them make 22 columns. The box characters are code
  // page 437 bytes.
  EXPECT_EQ(rect(stalls[1], 8, 25, 3, 22), "\xDA" + std::string(20, '\xC4') +
                                               "\xBF\n"
                                               "\xB3 Printing cancelled \xB3\n"
                                               "\xC0" +
                                               std::string(20, '\xC4') + "\xD9\n");
  EXPECT_EQ(crit_err_flag, 0);
  EXPECT_EQ(headless::screen_text(), before);
}

TEST_F(PrintoutTest, RetryBringsTheNoticeBack) {
  setenv("MOLA_LPT1", "no/such/dir/lpt1.txt", 1);
  headless::key(0x1C0D);
  stalls.clear();
  static int tries;
  tries = 0;
  answers = {0x1372, 0x2E63, 0x1C0D};  // r: the directory is there now; c; a key
  headless::set_stall_handler([] {
    // Only the first level is created, so no/such/dir is still missing, the retry fails as well
    // and the same box comes back.
    if (++tries == 1) mkdir("no", 0700);
    snap_and_answer();
  });
  printout();
  ASSERT_EQ(stalls.size(), 3u);
  EXPECT_NE(stalls[0].find("Path not found"), std::string::npos);
  EXPECT_NE(stalls[1].find("Path not found"), std::string::npos);
  EXPECT_NE(stalls[2].find("Printing cancelled"), std::string::npos);
}

// The question and the notice at their places.  The notice is read while
// a print command runs.
std::string asked_rows, busy_rows;
int look_and_wait(int fd) {
  // Taken on every poll, so the rows of the last one remain. The default wait must still be
  // called, as it does the actual waiting.
  busy_rows = screen_rect(8, 25, 3, 28);
  return print_wait_default(fd);
}
TEST_F(PrintoutTest, QuestionAndNoticeAtTheirPlaces) {
  setenv("MOLA_LPT1", "|cat > /dev/null", 1);
  asked_rows.clear();
  busy_rows.clear();
  headless::set_stall_handler([] {
    asked_rows = screen_rect(8, 30, 6, 22);
    kbd_push(0x1C0D, 0);  // Enter: yes
  });
  print_wait = look_and_wait;
  printout();
  // print_wait is global and has to be put back, or later tests would run through this hook.
  print_wait = print_wait_default;
  // Both boxes exactly in their rectangles: corners at the given places.
  EXPECT_EQ(asked_rows.substr(0, 23), "\xDA" + std::string(20, '\xC4') + "\xBF\n") << asked_rows;
  EXPECT_EQ(asked_rows.substr(23, 23), "\xB3   Set up printer   \xB3\n") << asked_rows;
  EXPECT_EQ(busy_rows.substr(0, 1), "\xDA") << busy_rows;
  EXPECT_EQ(busy_rows.substr(29, 29), "\xB3 Printing ... please wait \xB3\n") << busy_rows;
}

// A command that does not end: the screen stays alive (the clock goes on),
// Esc ends the wait and the command.
int polls;
bool escaped;
long first_ms, last_ms;
int type_then_escape(int fd) {
  if (++polls == 1) first_ms = headless::now_ms();
  last_ms = headless::now_ms();
  // The command is under way once its number is written, line end and all.
  auto pid = TempDir::exists("pid") ? TempDir::read("pid") : std::vector<unsigned char>{};
  // Esc is sent once only. A second one would stay queued and dismiss the cancel notice before its
  // screen could be recorded.
  if (polls >= 5 && !pid.empty() && pid.back() == '\n' && !escaped) {
    escaped = true;
    kbd_push(0x011B, 0);
  }
  return print_wait_default(fd);
}
TEST_F(PrintoutTest, CommandThatNeverEndsIsCancelledWithEsc) {
  setenv("MOLA_LPT1", "|echo $$ > pid; sleep 100", 1);
  headless::key(0x1579);  // y
  stalls.clear();
  answers = {};
  headless::set_stall_handler(snap_and_answer);
  polls = 0;
  escaped = false;
  print_wait = type_then_escape;
  printout();
  print_wait = print_wait_default;
  EXPECT_GE(polls, 5);
  EXPECT_GT(last_ms, first_ms);  // time went on while waiting
  // One stall means that only the notice waited for a key: cancelling brings up no device error
  // box.
  ASSERT_EQ(stalls.size(), 1u);
  EXPECT_NE(stalls[0].find("Printing cancelled"), std::string::npos);
  auto pid = TempDir::read("pid");
  pid_t group = static_cast<pid_t>(atol(std::string(pid.begin(), pid.end()).c_str()));
  // atol gives 0 for text without a number, and neither 0 nor 1 could stand for the command's own
  // group when signals are sent.
  ASSERT_GT(group, 1);
  EXPECT_EQ(live_in_group_after_kill(group), 0);
}

TEST_F(PrintoutTest, KeysTypedWhileACommandRunsAreKept) {
  setenv("MOLA_LPT1", "| cat > piped.txt; sleep 0.3", 1);
  headless::key(0x1579);
  polls = 0;
  print_wait = [](int fd) {
    // Typed on the first poll, while the command runs. The sleep keeps it running after cat has
    // finished. The key must neither cancel the wait nor be swallowed.
    if (++polls == 1) kbd_push(0x2D78, 0);
    return print_wait_default(fd);
  };
  printout();
  print_wait = print_wait_default;
  EXPECT_EQ(read_all("piped.txt"), expected());
  EXPECT_EQ(bioskey(1), 0x2D78);
}

TEST_F(PrintoutTest, ReportIsPipedIntoACommand) {
  // The command also writes to both of its output streams, and none of that may show on the
  // screen.
  setenv("MOLA_LPT1", "| cat > piped.txt; echo noise; echo more >&2", 1);
  std::string before = headless::screen_text();
  headless::key(0x1579);
  printout();
  EXPECT_EQ(read_all("piped.txt"), expected());
  EXPECT_EQ(headless::screen_text(), before);
}

std::string seen_box, write_fault_box;
TEST_F(PrintoutTest, FailingCommandIsAWriteFault) {
  setenv("MOLA_LPT1", "|exit 3", 1);
  headless::key(0x1579);
  seen_box.clear();
  write_fault_box.clear();
  headless::set_stall_handler([] {
    // Keeps the first box only, while seen_box is overwritten at each stall and ends up with the
    // last. The same c cancels the error box and then dismisses the notice.
    if (write_fault_box.empty()) write_fault_box = headless::row_text(10, 26, 27);
    seen_box = headless::row_text(9, 25, 28);
    kbd_push(0x2E63, 0);
  });
  printout();
  EXPECT_NE(seen_box.find("Printing cancelled"), std::string::npos);
  EXPECT_NE(write_fault_box.find("Write fault"), std::string::npos);
  EXPECT_EQ(crit_err_flag, 0);
}

}  // namespace
