// Upload and Download against the radio simulator on a pseudo-terminal:
// the screens, what reaches the image, and every way a transfer can fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "files/backups.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "editing/chan_view.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "model/setup.h"
#include "radio/clone.h"
#include "radio/clone_frame.h"
#include "radio/clone_fixture.h"
#include "support/headless_fixture.h"
#include "support/sim_runner.h"
#include "support/tempdir.h"

namespace {

using namespace clone_fixture;

// A set-up the radio might hold: channel 1 tagged, the build values of a
// VHF set.
void radio_setup(unsigned char* img) {
  // The global model serves as the workbench: bytes are set in eeprom_data, extract turns them
  // into objects, channel 1 is edited there, and format puts it back into the image. The copy to
  // img has to come before the second reset_model, which clears this set-up away so that it does
  // not pass for the program's own data.
  reset_model();
  eeprom_data[0x038] = 0x0A;
  eeprom_data[0x039] = 0xC8;
  eeprom_data[0x041] = 20;
  extract(eeprom_data);
  Channel& c = channels.ch[0];
  c.rx = c.tx = 145.5;
  c.step = 2;
  c.in_use = 1;
  c.tag_shown = 1;
  std::snprintf(c.tag, sizeof c.tag, "TEST");
  std::memset(c.tag_code, 0xFF, sizeof c.tag_code);
  format(eeprom_data);
  std::memcpy(img, eeprom_data, CLONE_IMAGE_LEN);
  reset_model();
}

struct TempFile {
  char path[64];
  TempFile() {
    std::snprintf(path, sizeof path, "/tmp/mola-clone-test-XXXXXX");
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
  }
  ~TempFile() { unlink(path); }
  void write(const unsigned char* p, size_t n) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
  }
  std::vector<unsigned char> read() const {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
  }
};

// A radio that sends exactly the bytes a test gives it, for frames the
// simulator would never send: each chunk is written, then one answer byte
// is awaited (up to a second).  It starts after the program's input flush.
class ScriptedRadio {
public:
  // If the pseudo-terminal cannot be set up, the constructor returns early: name_ stays empty, no
  // thread runs, and answers() gives an empty list. The thread is started last, after both
  // descriptors it uses are set.
  explicit ScriptedRadio(std::vector<std::vector<unsigned char>> chunks) : chunks_(std::move(chunks)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) || unlockpt(master_)) return;
    std::snprintf(name_, sizeof name_, "%s", ptsname(master_));
    termios t;
    tcgetattr(master_, &t);
    // Raw mode turns off echo and character translation. With echo on, the frames written to the
    // master would come back from it and be counted as answers.
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    // While one descriptor of the slave side is open the pair does not count as hung up, even if
    // the program opens the device late. run() gives this one up at the end.
    keep_ = open(name_, O_RDWR | O_NOCTTY);
    th_ = std::thread([this] { run(); });
  }
  ~ScriptedRadio() {
    // run() looks at stop_ between its first short naps and before each chunk. The join must come
    // before the closes, since run() closes the same descriptors itself and then sets them to -1.
    stop_ = true;
    if (th_.joinable()) th_.join();
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
  }
  const char* device() const { return name_; }
  std::vector<unsigned char> answers() {
    // Joining first means the whole script has ended before got_ is read, so the list needs no
    // lock. A later call finds nothing to join and returns the same list.
    if (th_.joinable()) th_.join();
    return got_;
  }

private:
  void run() {
    for (int i = 0; i < 100 && !stop_; ++i) usleep(10000);
    for (auto& c : chunks_) {
      if (stop_ || ::write(master_, c.data(), c.size()) != static_cast<ssize_t>(c.size())) break;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) break;
      unsigned char b;
      if (::read(master_, &b, 1) != 1) break;
      got_.push_back(b);
    }
    // Then the lead is pulled, so that a program still waiting for more
    // ends instead of waiting for ever.
    usleep(200000);
    close(keep_);
    close(master_);
    keep_ = master_ = -1;
  }
  std::vector<std::vector<unsigned char>> chunks_;
  std::vector<unsigned char> got_;
  int master_ = -1, keep_ = -1;
  char name_[128] = "";
  std::thread th_;
  volatile bool stop_ = false;
};

// The serial line with faults a pseudo-terminal cannot make: a framing
// error on the n-th byte received, a transmitter that refuses the n-th byte.
class FaultyLine : public SerialCloneLine {
public:
  // Both positions count from 1, because the counters are raised before they are compared. The -1
  // never matches and means no fault.
  long error_at = -1, refuse_at = -1;
  long received = 0, sent = 0;
  bool all_errors = false;
  std::string device;
  // The port number is ignored: the line goes to the device the test has named, without MOLA_COM1.
  int open(int) override { return port.open_path(device.c_str(), 0); }
  int receive(unsigned char& b, int timeout_ms) override {
    int r = port.receive(b, timeout_ms);
    // The byte has already been taken off the line and put in b; only the result is changed.
    // Time-outs and failures pass through uncounted, so error_at counts bytes and not calls.
    if (r == RX_BYTE && (all_errors || ++received == error_at)) return RX_ERROR;
    return r;
  }
  int send_byte(unsigned char c) override {
    // The refused byte is counted but not passed on. With refuse_at = 5 the radio has therefore
    // received four bytes when the program sees the refusal.
    if (++sent == refuse_at) return 0;
    return SerialCloneLine::send_byte(c);
  }
};

// A transfer that waits for ever is a fault: it ends the test program.
class Watchdog {
public:
  void start(int seconds) {
    // Tests with several cases call SetUp again while a watchdog is running. Assigning to a thread
    // that is still joinable would end the program, so the old one is stopped first, and the time
    // starts anew for each case.
    stop();
    th_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(m_);
      // The predicate form ignores spurious wake-ups and gives false only if the time ran out with
      // done_ still unset. This is real time, not the virtual clock of the screens.
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "clone test: still waiting after %d s\n", seconds);
        // The test's own thread is stuck in the transfer and cannot report a failure, so the whole
        // process is ended from here.
        std::abort();
      }
    });
  }
  void stop() {
    // Makes a second stop harmless: TearDown stops the watchdog, and the destructor does so again.
    if (!th_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      // Set under the mutex, so that the change cannot fall between the waiter's check and its
      // going to sleep, where the notification would be lost.
      done_ = true;
    }
    cv_.notify_all();
    th_.join();
    // Cleared only after the join, when the old thread can no longer see it; otherwise the next
    // watchdog would end at once.
    done_ = false;
  }
  ~Watchdog() { stop(); }

private:
  std::thread th_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
};

class CloneTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    watchdog.start(120);
    set_colour_sets(VDU_COLOR);
    radio_setup(radio_img);
    // As the main screen has it: the table follows the set-up.
    table_follows_setup();
    shots.clear();
    answers.clear();
    headless::set_stall_handler(answer_stall);
    headless::set_stall_limit_ms(20000);
    // Backups only where a test asks for them.
    setenv("MOLA_BACKUP_DIR", "none", 1);
    img_file.write(radio_img, sizeof radio_img);
    // What the program holds before: channel 1 on another frequency.
    channels.ch[0].rx = channels.ch[0].tx = 146.0;
    channels.ch[0].in_use = 1;
    eeprom_data[0x038] = 0x0A;  // a 17.25 MHz crystal, 100 ms: nothing for the check to find
    eeprom_data[0x039] = 0xC8;
    eeprom_data[0x041] = 20;
    format(eeprom_data);
    extract(eeprom_data);
    std::memcpy(before, eeprom_data, sizeof before);
    before_rx = channels.ch[0].rx;
  }
  void TearDown() override {
    watchdog.stop();
    unsetenv("MOLA_COM1");
    unsetenv("MOLA_BACKUP_DIR");
    HeadlessTest::TearDown();
  }

  void use_device(const char* dev) { setenv("MOLA_COM1", dev, 1); }

  // The radio's side of an upload: the simulator sends the image in img_file, frame by frame, and
  // waits for an answer to each. The tests change single fields of the result to bring in a fault.
  kr710sim::Options radio_sends() {
    kr710sim::Options o;
    o.mode = kr710sim::MODE_UPLOAD;
    o.image_path = img_file.path;
    o.fast = true;
    o.delay_ms = 1000;  // after the program's 0.7 s flush
    o.reply_timeout_ms = 1500;
    o.idle_timeout_ms = 6000;
    return o;
  }
  kr710sim::Options radio_takes() {
    kr710sim::Options o;
    o.mode = kr710sim::MODE_DOWNLOAD;
    o.fast = true;
    o.idle_timeout_ms = 20000;
    o.reply_delay_ms = 5;
    return o;
  }

  void expect_image_unchanged() {
    EXPECT_EQ(std::memcmp(eeprom_data, before, sizeof before), 0);
    EXPECT_DOUBLE_EQ(channels.ch[0].rx, before_rx);
  }
  // The upload's only screen after an error: the message, then the key.
  std::string upload_error_shot() {
    answers = {K_ENTER};
    headless::key(K_SPACE);
    upload();
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_GE(sound_count(), 2);  // the chirp
    return shots.empty() ? std::string() : shots[0];
  }
  // An upload from a radio whose check byte of one block is wrong (and
  // that soon stops waiting for the answer): it ends with "BCC Error".
  struct BadCheckUpload {
    std::string shot;
    int sim_result = -1;
    std::vector<unsigned char> answers;  // what the radio was sent
  };
  BadCheckUpload upload_with_bad_check(int block) {
    kr710sim::Options o = radio_sends();
    o.bad_check_block = block;
    o.reply_timeout_ms = 300;
    SimRunner sim(o);
    BadCheckUpload u;
    if (!sim.ok()) return u;
    use_device(sim.device());
    u.shot = upload_error_shot();
    EXPECT_TRUE(shows(u.shot, MSG_ROW, UP_MSG_COL, "    BCC Error")) << u.shot;
    u.sim_result = sim.join();
    u.answers = sim.sim().received();
    return u;
  }
  std::string download_error_shot() {
    answers = {K_ENTER};
    headless::key(K_ENTER);  // "Program the radio with ...?"
    headless::key(K_SPACE);
    headless::key(K_SPACE);
    download();
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_GE(sound_count(), 2);
    return shots.empty() ? std::string() : shots[0];
  }

  unsigned char radio_img[CLONE_IMAGE_LEN];
  unsigned char before[CLONE_IMAGE_LEN];
  double before_rx = 0;
  TempFile img_file;
  Watchdog watchdog;
};

// ---------------------------------------------------------------- upload

TEST_F(CloneTest, UploadAfterNoiseReplacesTheImageAndTellsSo) {
  kr710sim::Options o = radio_sends();
  o.noise = 12;  // before block 0, with 0x30 among them
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  // The end pause of 36 ticks (2 s of virtual idle time) is where the first
  // stall falls, with the transfer box still up.
  headless::set_stall_limit_ms(1500);
  answers = {K_ENTER, K_ENTER};
  headless::key(K_SPACE);
  headless::pause_ms(300);
  headless::type("x");  // a key while waiting for the radio: lost
  upload();
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(sim.sim().blocks_done(), 8);
  // Exactly one 0x06 per frame went back.
  EXPECT_EQ(sim.sim().received(), std::vector<unsigned char>(8, CLONE_ACK));

  ASSERT_EQ(shots.size(), 2u);
  const std::string& end = shots[0];
  EXPECT_TRUE(shows(end, 8, 24, "U P L O A D    F U N C T I O N"));
  EXPECT_TRUE(shows(end, MSG_ROW, UP_MSG_COL, " Please wait      "));
  EXPECT_TRUE(shows(end, BAR_ROW, BAR_COL, std::string(8, '\xB2')));
  EXPECT_TRUE(shows(end, BAR_ROW, PCT_COL, "100%"));
  EXPECT_EQ(static_cast<unsigned char>(end[BAR_ROW * 81 + SPIN_COL + 1]), 0x02);
  EXPECT_NE(shots[1].find("Upload is completed"), std::string::npos);

  EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
  EXPECT_STREQ(channels.ch[0].tag, "TEST");
  EXPECT_DOUBLE_EQ(channels.ch[0].rx, 145.5);
  EXPECT_STREQ(curr_file, "            ");
  EXPECT_EQ(data_edited, 0);
  // The channel table was drawn from the new objects.
  EXPECT_NE(headless::row_text(8).find("GROUP 1"), std::string::npos);
  EXPECT_NE(headless::row_text(12).find("TEST"), std::string::npos) << headless::screen_text();
  EXPECT_EQ(kbd_count(), 0);
  EXPECT_EQ(sound_count(), 0);
}

TEST_F(CloneTest, UploadOverEditedDataAsksFirst) {
  struct Case {
    uint16_t key;
    bool replaced;
  } cases[] = {{ascii_key_code('n'), false}, {K_ENTER, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced ? "yes" : "no");
    // Each case starts from a fresh model and simulator, since the previous one may have replaced
    // the image. The TearDown at the end of the loop body goes with it.
    SetUp();
    data_edited = 1;
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {c.key, K_ENTER};
    headless::key(K_SPACE);
    upload();
    // The simulator ends well in both cases: the question is put only after all blocks have been
    // received and answered, so the radio never learns that its data were turned down.
    EXPECT_EQ(sim.join(), 0);
    ASSERT_GE(shots.size(), 1u);
    const std::string& ask = shots[0];
    EXPECT_NE(ask.find("Overwrite original data"), std::string::npos);
    EXPECT_TRUE(shows(ask, 8, 24, "U P L O A D    F U N C T I O N"));
    if (c.replaced) {
      ASSERT_EQ(shots.size(), 2u);
      EXPECT_NE(shots[1].find("Upload is completed"), std::string::npos);
      EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
      EXPECT_EQ(data_edited, 0);
    } else {
      EXPECT_EQ(shots.size(), 1u);
      expect_image_unchanged();
      EXPECT_STREQ(curr_file, "DEFAULTV.K71");
      // The edits were not saved: quitting must still ask.
      EXPECT_EQ(data_edited, 1);
    }
    TearDown();
  }
}

TEST_F(CloneTest, UploadFrameStartsFrom0x20To0x2F) {
  std::vector<std::vector<unsigned char>> chunks;
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    // Blocks 0 and 1 carry the two ends of the accepted range, the others the usual start byte.
    // The bytes put before block 2 are the nearest values outside that range.
    std::vector<unsigned char> f = frame_of(radio_img, b, b == 0 ? 0x20 : b == 1 ? 0x2F : CLONE_START);
    // 0x30 and 0x1F before a frame are no frame start.
    if (b == 2) f.insert(f.begin(), {0x30, 0x1F, 0x30});
    chunks.push_back(f);
  }
  ScriptedRadio radio(chunks);
  use_device(radio.device());
  answers = {K_ENTER};
  headless::key(K_SPACE);
  upload();
  EXPECT_EQ(radio.answers(), std::vector<unsigned char>(8, CLONE_ACK));
  EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
}

TEST_F(CloneTest, UploadTakesEachOfTheEightBlocksOnce) {
  struct Case {
    const char* what;
    std::vector<int> blocks;
    // The frames answered before the wrong one. In the last case 0 to 5 are answered and 7 is not:
    // a block out of its turn fails when it arrives, without waiting for the count to come out
    // short.
    size_t acks;
  } cases[] = {
      {"block 8 lies outside the image", {0, 1, 8}, 2},
      {"block 1 twice", {0, 1, 1}, 2},
      {"block 6 missing", {0, 1, 2, 3, 4, 5, 7}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<std::vector<unsigned char>> chunks;
    for (int b : c.blocks) chunks.push_back(frame_of(radio_img, b));
    ScriptedRadio radio(chunks);
    use_device(radio.device());
    std::string shot = upload_error_shot();
    EXPECT_TRUE(shows(shot, MSG_ROW, UP_MSG_COL, "Communication Error")) << shot;
    EXPECT_EQ(radio.answers().size(), c.acks);
    expect_image_unchanged();
    TearDown();
  }
}

TEST_F(CloneTest, UploadCheckByteErrorIsNotAnswered) {
  BadCheckUpload u = upload_with_bad_check(3);
  // Blocks 0 to 3 are marked in, 4 to 7 not.
  EXPECT_TRUE(shows(u.shot, BAR_ROW, BAR_COL, std::string(4, '\xB2') + std::string(4, '\xB0')));
  EXPECT_EQ(u.sim_result, 1);
  // Three answers although four blocks are marked: the bar follows the data bytes, and those of
  // block 3 were in before its check byte failed. The answer waits for the check.
  EXPECT_EQ(u.answers, std::vector<unsigned char>(3, CLONE_ACK));
  expect_image_unchanged();
}

// Line errors on each part of a frame (a pseudo-terminal makes none, so the
// line adds them): the Nth byte received, counted from the first frame.
TEST_F(CloneTest, UploadLineErrorsAbortWithTheirMessage) {
  struct Case {
    // A frame is 261 bytes: 4 of header, 256 of data, 1 check byte. Byte i of block b, from 0, is
    // number b * 261 + i + 1. So 2 * 261 + 100 = 622 is byte 99 of block 2, which is data offset
    // 95, and 261 + 261 = 522 is byte 260 of block 1.
    long at;
    const char* text;
  } cases[] = {
      {2, "Communication Error"},         // block 0, byte 1
      {261 + 4, "Communication Error"},   // block 1, byte 3
      {2 * 261 + 100, "     Timeout 2"},  // block 2, data
      {261 + 261, "     Timeout 4"},      // block 1, check byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    SetUp();
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    FaultyLine line;
    line.device = sim.device();
    line.error_at = c.at;
    clone_set_line(&line);
    std::string shot = upload_error_shot();
    EXPECT_TRUE(shows(shot, MSG_ROW, UP_MSG_COL, c.text)) << shot;
    expect_image_unchanged();
    TearDown();
  }
}

TEST_F(CloneTest, UploadEndsWhenTheLeadIsPulled) {
  kr710sim::Options o = radio_sends();
  o.stop_block = 3;
  o.stop_after = 50;
  o.hangup = true;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  std::string shot = upload_error_shot();
  EXPECT_TRUE(shows(shot, MSG_ROW, UP_MSG_COL, "the port went away")) << shot;
  EXPECT_TRUE(shows(shot, MSG_ROW + 1, UP_MSG_COL, "(lead unplugged?)")) << shot;
  expect_image_unchanged();
}

struct EscCase {
  const char* where;
  // stop_after counts bytes of the frame, header included: 2 stops inside the header, 130 after
  // 126 data bytes, and 260 with just the check byte to come. A stop_block of -1 stands for no
  // such stop.
  int stop_block, stop_after;  // where the radio stops sending
  bool silent;                 // or it sends nothing
  int blocks_done;
  bool ctrl_break = false;  // Ctrl+Break first: Esc must still work
};
// Found by the test framework through the argument's type, so that a failing case is reported by
// its name and not as raw bytes.
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.where; }
class CloneEscTest : public CloneTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(CloneEscTest, UploadEscWhileWaitingForTheRadio) {
  const EscCase& c = GetParam();
  kr710sim::Options o = radio_sends();
  o.silent = c.silent;
  o.stop_block = c.stop_block;
  o.stop_after = c.stop_after;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  headless::key(K_SPACE);
  if (c.ctrl_break) {
    headless::pause_ms(1500);
    headless::ctrl_break();
  }
  // Esc has to arrive when the radio has already reached its stopping point. The radio begins
  // after 1000 ms, and the count of blocks below holds only if the earlier ones have gone through.
  headless::pause_ms(2500);
  headless::key(K_ESC);
  upload();
  // A simulator that has stopped sending or is silent would go on until its own time-out, so it is
  // told to end. Its counters are read after that, when its thread is finished.
  sim.stop_and_join();
  EXPECT_EQ(sim.sim().blocks_done(), c.blocks_done);
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(sound_count(), 0);
  expect_image_unchanged();
  // The box is gone.
  EXPECT_EQ(headless::row_text(8).find("U P L O A D"), std::string::npos);
}

// The name of each case becomes part of the test's name, where the framework accepts letters,
// digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Waits, CloneEscTest,
                         ::testing::Values(EscCase{"FrameStart", -1, 0, true, 0}, EscCase{"Header", 2, 2, false, 2},
                                           EscCase{"Data", 1, 130, false, 1}, EscCase{"CheckByte", 4, 260, false, 4},
                                           EscCase{"DataAfterCtrlBreak", 1, 130, false, 1, true}),
                         [](const ::testing::TestParamInfo<EscCase>& i) { return std::string(i.param.where); });

TEST_F(CloneTest, EscAtTheInstructionsSendsAndStoresNothing) {
  SimRunner up(radio_takes());  // a radio that records what it hears
  ASSERT_TRUE(up.ok());
  use_device(up.device());
  headless::key(K_ESC);
  upload();
  headless::key(K_ENTER);
  headless::key(K_ESC);
  download();
  headless::key(K_ENTER);
  headless::key(K_SPACE);
  headless::key(K_ESC);
  download();
  up.stop_and_join();
  EXPECT_TRUE(up.sim().received().empty());
  expect_image_unchanged();
  EXPECT_TRUE(shots.empty());
  for (int r = 0; r < DISP_ROWS; ++r) EXPECT_EQ(headless::row_text(r), std::string(DISP_COLS, ' ')) << r;
}

TEST_F(CloneTest, PortThatCannotBeOpenedSaysWhichAndWhatToDo) {
  use_device("/nonexistent/ttyUSB9");
  channels.ch[0].rx = 147.0;  // an edit that a download would format in
  answers = {K_ENTER, K_ENTER};
  upload();
  headless::key(K_ENTER);  // "Program the radio with ...?"
  download();
  ASSERT_EQ(shots.size(), 2u);
  for (const std::string& s : shots) {
    EXPECT_NE(s.find("COM1: there is no serial port at"), std::string::npos) << s;
    EXPECT_NE(s.find("/nonexistent/ttyUSB9"), std::string::npos);
    EXPECT_NE(s.find("MOLA_COM1"), std::string::npos);
  }
  EXPECT_NE(shots[0].find("U P L O A D"), std::string::npos);
  EXPECT_NE(shots[1].find("D O W N L O A D"), std::string::npos);
  EXPECT_EQ(std::memcmp(eeprom_data, before, sizeof before), 0);
}

// ---------------------------------------------------------------- download

TEST_F(CloneTest, DownloadWritesTheFormattedImageByteForByte) {
  TempFile out;
  kr710sim::Options o = radio_takes();
  o.out_path = out.path;
  o.noise = 10;  // before the answer to block 3: other bytes are tried past
  o.noise_block = 3;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  channels.ch[0].rx = channels.ch[0].tx = 147.0;
  data_edited = 1;
  headless::key(K_ENTER);  // "Program the radio with DEFAULTV.K71?"
  headless::key(K_SPACE);
  headless::key(K_SPACE);
  answers = {K_ESC};  // no read-back
  download();
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(sim.sim().frame_errors(), 0);
  // The image now carries the objects, and the radio got exactly that.
  unsigned char want[CLONE_IMAGE_LEN];
  std::memcpy(want, eeprom_data, sizeof want);
  format(want);
  EXPECT_EQ(std::memcmp(eeprom_data, want, sizeof want), 0);
  EXPECT_EQ(out.read(), std::vector<unsigned char>(eeprom_data, eeprom_data + CLONE_IMAGE_LEN));
  EXPECT_NE(std::memcmp(eeprom_data, before, sizeof before), 0);
  // The radio holds the set-up now: nothing is unsaved.
  EXPECT_EQ(data_edited, 0);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("to verify it?"), std::string::npos) << shots[0];
  EXPECT_EQ(sound_count(), 0);
}

TEST_F(CloneTest, DownloadRefusedAtBlock5ShowsTheNack) {
  kr710sim::Options o = radio_takes();
  o.nack_block = 5;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  std::string shot = download_error_shot();
  // The number shown is the answer itself in decimal: 0x0F is 15.
  EXPECT_TRUE(shows(shot, MSG_ROW, DOWN_MSG_COL, " NACK ( 15 ) ")) << shot;
  // Nothing of "Please wait" is left beside it: the interior row holds only the message.
  EXPECT_TRUE(shows(shot, MSG_ROW, 21, std::string(5, ' ') + " NACK ( 15 ) " + std::string(18, ' '))) << shot;
  EXPECT_TRUE(shows(shot, 8, 24, "D O W N L O A D   F U N C T I O N"));
  EXPECT_TRUE(shows(shot, BAR_ROW, BAR_COL, std::string(6, '\xB2') + std::string(2, '\xB0')));
  EXPECT_EQ(sim.join(), 1);
  // Five blocks were accepted, yet six are marked in the bar: block 5 had been sent in full when
  // its refusal came.
  EXPECT_EQ(sim.sim().blocks_done(), 5);
}

struct NoAckCase {
  const char* what;
  bool silent;  // fifteen time-outs
  // Each other byte uses up one of the fifteen tries. Twenty before the 0x06 are too many, while
  // the ten in the byte-for-byte test leave room for it.
  int noise;    // other bytes before the 0x06
  bool errors;  // every byte with a line error
};
void PrintTo(const NoAckCase& c, std::ostream* os) { *os << c.what; }
class CloneNoAckTest : public CloneTest, public ::testing::WithParamInterface<NoAckCase> {};

TEST_P(CloneNoAckTest, DownloadWithoutAnAcknowledgementIsNoResponse) {
  const NoAckCase& c = GetParam();
  kr710sim::Options o = radio_takes();
  o.silent = c.silent;
  o.noise = c.noise;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  FaultyLine line;
  line.device = sim.device();
  line.all_errors = c.errors;
  clone_set_line(&line);
  std::string shot = download_error_shot();
  EXPECT_TRUE(shows(shot, MSG_ROW, DOWN_MSG_COL, " No response from radio ")) << shot;
  sim.stop_and_join();
  // Block 0 only: nothing after an unanswered frame.
  EXPECT_EQ(sim.sim().received().size(), static_cast<size_t>(CLONE_FRAME_LEN));
  clone_set_line(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Replies, CloneNoAckTest,
                         ::testing::Values(NoAckCase{"SilentRadio", true, 0, false},
                                           NoAckCase{"TwentyOtherBytesFirst", false, 20, false},
                                           NoAckCase{"LineErrors", false, 0, true}),
                         [](const ::testing::TestParamInfo<NoAckCase>& i) { return std::string(i.param.what); });

TEST_F(CloneTest, DownloadTransmitterRefusals) {
  struct Case {
    long at;  // the nth byte of block 0
    const char* text;
  } cases[] = {
      {2, "   Communication Error  "},           // header byte 1
      {5, "   Communication Error  "},           // data, offset 0
      {4 + 11 + 1, " No response from radio "},  // data, offset 11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    SetUp();
    SimRunner sim(radio_takes());
    ASSERT_TRUE(sim.ok());
    FaultyLine line;
    line.device = sim.device();
    line.refuse_at = c.at;
    clone_set_line(&line);
    std::string shot = download_error_shot();
    EXPECT_TRUE(shows(shot, MSG_ROW, DOWN_MSG_COL, c.text)) << shot;
    sim.stop_and_join();
    EXPECT_EQ(sim.sim().received().size(), static_cast<size_t>(c.at) - 1);
    TearDown();
  }
}

TEST_F(CloneTest, DownloadEndsWhenTheLeadIsPulled) {
  kr710sim::Options o = radio_takes();
  o.stop_block = 1;
  o.stop_after = 100;
  o.hangup = true;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  std::string shot = download_error_shot();
  EXPECT_TRUE(shows(shot, MSG_ROW, DOWN_MSG_COL, "the port went away")) << shot;
  EXPECT_TRUE(shows(shot, MSG_ROW + 1, DOWN_MSG_COL, "(lead unplugged?)")) << shot;
}

TEST_F(CloneTest, DownloadEscWhileWaitingForTheReply) {
  kr710sim::Options o = radio_takes();
  o.silent = true;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  headless::key(K_ENTER);
  headless::key(K_SPACE);
  headless::key(K_SPACE);
  headless::pause_ms(1500);
  headless::key(K_ESC);
  download();
  sim.stop_and_join();
  EXPECT_EQ(sim.sim().received().size(), static_cast<size_t>(CLONE_FRAME_LEN));
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(sound_count(), 0);
  EXPECT_EQ(headless::row_text(8).find("D O W N L O A D"), std::string::npos);
}

// ---------------------------------------------------------------- before and after a download

// What the check finds is listed, then the question names the file; no
// leaves the radio alone.
TEST_F(CloneTest, DownloadListsWhatTheCheckFindsAndAsksFirst) {
  SimRunner sim(radio_takes());
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  channels.ch[1].in_use = 1;
  channels.ch[1].rx = channels.ch[1].tx = 265.0;
  eeprom_data[0x038] = 0x1B;  // a 43.73 MHz crystal
  eeprom_data[0x039] = 0x55;
  answers = {K_ESC, ascii_key_code('n')};
  download();
  sim.stop_and_join();
  EXPECT_TRUE(sim.sim().received().empty());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("This set-up is not fit for a radio"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("channel 2: RX/TX 265.00000 MHz is outside 134-174 MHz"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("reference crystal 43.731 MHz: a KR-710 has 17.25 or 12.8 MHz"), std::string::npos);
  EXPECT_NE(shots[1].find("Program the radio with DEFAULTV.K71?"), std::string::npos) << shots[1];
  EXPECT_GE(sound_count(), 2);
}

// After an upload the radio's own values are known: a set-up with other
// ones is told, and the radio's go when asked; the set-up keeps its own.
TEST_F(CloneTest, DownloadOffersTheRadiosOwnHardwareValues) {
  {
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {K_ENTER};
    headless::key(K_SPACE);
    upload();
    EXPECT_EQ(sim.join(), 0);
  }
  setup.image[0x038] = 0x08;  // another radio's 12.8 MHz crystal
  setup.image[0x039] = 0x00;
  shots.clear();
  TempFile out;
  kr710sim::Options o = radio_takes();
  o.out_path = out.path;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  answers = {K_ESC, K_ENTER, K_ENTER, K_SPACE, K_SPACE, K_ESC};
  download();
  EXPECT_EQ(sim.join(), 0);
  ASSERT_GE(shots.size(), 3u);
  EXPECT_NE(shots[0].find("Hardware values other than this radio's"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("reference crystal: 12.8 MHz, the radio's 17.25 MHz"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("hardware values instead?"), std::string::npos) << shots[1];
  EXPECT_NE(shots[2].find("Program the radio with the set-up read from it?"), std::string::npos) << shots[2];
  const std::vector<unsigned char> got = out.read();
  ASSERT_EQ(got.size(), static_cast<size_t>(CLONE_IMAGE_LEN));
  EXPECT_EQ(got[0x038], radio_img[0x038]);
  EXPECT_EQ(got[0x039], radio_img[0x039]);
  EXPECT_EQ(setup.image[0x038], 0x08);
}

// The read-back after a download: all 2048 bytes alike, or the field that
// differs named.
TEST_F(CloneTest, DownloadVerifiesWithAReadBack) {
  for (bool wrong : {false, true}) {
    SCOPED_TRACE(wrong ? "one wrong byte" : "all alike");
    SetUp();
    kr710sim::Options o = radio_takes();
    o.read_back = true;
    o.delay_ms = 1000;                    // after the program's 0.7 s flush
    if (wrong) o.wrong_byte = 0x080 + 9;  // channel 1's receive word
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {K_ENTER, K_SPACE, K_SPACE, K_ENTER, K_SPACE, K_ESC};
    download();
    EXPECT_EQ(sim.join(), 0);
    ASSERT_GE(shots.size(), 6u);
    EXPECT_NE(shots[3].find("to verify it?"), std::string::npos) << shots[3];
    const std::string& end = shots.back();
    if (wrong) {
      EXPECT_NE(end.find("The radio holds other data"), std::string::npos) << end;
      EXPECT_NE(end.find("1 byte other than sent (sent -> held):"), std::string::npos) << end;
      EXPECT_NE(end.find("channel 1 RX: 146.00000 -> "), std::string::npos) << end;
    } else {
      EXPECT_NE(end.find("Verified: the radio holds"), std::string::npos) << end;
    }
    TearDown();
  }
}

// Compare reads the radio into a scratch copy: what a download would
// change is listed, and the set-up on the screen stays as it is.
TEST_F(CloneTest, CompareListsWhatADownloadWouldChange) {
  SimRunner sim(radio_sends());
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  answers = {K_ESC};
  headless::key(K_SPACE);
  compare();
  EXPECT_EQ(sim.join(), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("Compare with the radio"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("What a download would change (radio -> set-up):"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("channel 1 RX: 145.50000 -> 146.00000"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("channel 1 Tag: TEST -> "), std::string::npos) << shots[0];
  expect_image_unchanged();
  EXPECT_EQ(data_edited, 0);
}

// ---------------------------------------------------------------- backups

// The backups in dir, by name, each with its bytes.
std::vector<std::pair<std::string, std::vector<unsigned char>>> backups_in(const std::string& dir) {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> out;
  // Keeps the order in which TempDir::names lists the files; the test of overwritten data counts
  // on that being by name.
  for (const std::string& name : TempDir::names(dir)) out.push_back({name, TempDir::read((dir + "/" + name).c_str())});
  return out;
}

bool named(const std::string& name, const char* kind) {
  const std::string head = std::string("KR-710_") + kind + "_";
  // KR-710_<kind>_YYYYmmddTHHMMSS.k71
  return name.size() == head.size() + 19 && name.compare(0, head.size(), head) == 0 && name[head.size() + 8] == 'T' &&
         name.compare(name.size() - 4, 4, ".k71") == 0;
}

class CloneBackupTest : public CloneTest {
protected:
  void SetUp() override {
    CloneTest::SetUp();
    ASSERT_TRUE(tmp.ok());
    // The directory is named but not made, so its existence later shows whether the program made
    // it. The setting must follow CloneTest::SetUp, which turns backups off.
    dir = std::string(tmp.path()) + "/backups";
    setenv("MOLA_BACKUP_DIR", dir.c_str(), 1);
  }
  std::vector<unsigned char> bytes(const unsigned char* p) { return {p, p + CLONE_IMAGE_LEN}; }

  TempDir tmp;
  std::string dir;
};

TEST_F(CloneBackupTest, UploadAndDownloadEachLeaveTheImageTheyMoved) {
  {
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {K_ENTER};
    headless::key(K_SPACE);
    upload();
    EXPECT_EQ(sim.join(), 0);
  }
  auto after_upload = backups_in(dir);
  ASSERT_EQ(after_upload.size(), 1u);
  EXPECT_TRUE(named(after_upload[0].first, "read")) << after_upload[0].first;
  EXPECT_EQ(after_upload[0].second, bytes(radio_img));

  // Programming the radio with an edit of what came.
  channels.ch[0].rx = channels.ch[0].tx = 147.0;
  data_edited = 1;
  TempFile out;
  kr710sim::Options o = radio_takes();
  o.out_path = out.path;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  headless::key(K_ENTER);
  headless::key(K_SPACE);
  headless::key(K_SPACE);
  answers = {K_ESC};  // no read-back
  download();
  EXPECT_EQ(sim.join(), 0);
  auto after_download = backups_in(dir);
  ASSERT_EQ(after_download.size(), 2u);
  const auto& written = after_download[0].first == after_upload[0].first ? after_download[1] : after_download[0];
  EXPECT_TRUE(named(written.first, "write")) << written.first;
  EXPECT_EQ(written.second, out.read());
  EXPECT_NE(written.second, bytes(radio_img));
  ASSERT_EQ(shots.size(), 2u);  // "Upload is completed" and the read-back's offer: no backup notice
}

TEST_F(CloneBackupTest, FailedUploadLeavesNone) {
  // Block 7 is the last one, so seven good blocks have been received and answered, and even so
  // nothing is kept of an upload that fails.
  upload_with_bad_check(7);
  EXPECT_TRUE(backups_in(dir).empty());
}

TEST_F(CloneBackupTest, OverwritingEditedDataKeepsThemFirst) {
  struct Case {
    uint16_t key;
    bool replaced;
  } cases[] = {{ascii_key_code('n'), false}, {K_ENTER, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced ? "yes" : "no");
    SetUp();
    // SetUp names the same directory every time and tmp lives for the whole test, so without the
    // suffix the second case would find the first one's backup as well.
    dir += c.replaced ? "-yes" : "-no";
    setenv("MOLA_BACKUP_DIR", dir.c_str(), 1);
    channels.ch[0].rx = channels.ch[0].tx = 146.5;  // an edit not in the image
    data_edited = 1;
    unsigned char edited[CLONE_IMAGE_LEN];
    // The edit is formatted into a copy, leaving eeprom_data without it. The "replaced" backup
    // must match this copy: it has to hold the edited objects, not the older bytes of the image.
    std::memcpy(edited, eeprom_data, sizeof edited);
    format(edited);
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {c.key, K_ENTER};
    headless::key(K_SPACE);
    upload();
    EXPECT_EQ(sim.join(), 0);
    auto got = backups_in(dir);
    // What the radio sent is kept even when the user declines it; the second file exists only when
    // edited data were really replaced.
    ASSERT_EQ(got.size(), c.replaced ? 2u : 1u);
    // "read" sorts before "replaced".
    EXPECT_TRUE(named(got[0].first, "read")) << got[0].first;
    EXPECT_EQ(got[0].second, bytes(radio_img));
    if (c.replaced) {
      EXPECT_TRUE(named(got[1].first, "replaced")) << got[1].first;
      EXPECT_EQ(got[1].second, bytes(edited));
    }
    TearDown();
  }
}

TEST_F(CloneBackupTest, NoneMeansNone) {
  setenv("MOLA_BACKUP_DIR", "none", 1);
  SimRunner sim(radio_sends());
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  answers = {K_ENTER};
  headless::key(K_SPACE);
  upload();
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
  EXPECT_FALSE(TempDir::exists(dir.c_str()));
  // The word must not be taken for the name of a directory to be made in the working directory.
  EXPECT_FALSE(TempDir::exists("none"));
  EXPECT_EQ(shots.size(), 1u);
}

TEST_F(CloneBackupTest, ABackupThatCannotBeWrittenIsToldAndTheTransferStillWorks) {
  // A directory that cannot be made: its parent is a plain file.
  const std::string file = std::string(tmp.path()) + "/plain";
  std::ofstream(file) << "x";
  const std::string bad = file + "/backups";
  setenv("MOLA_BACKUP_DIR", bad.c_str(), 1);
  {
    SimRunner sim(radio_sends());
    ASSERT_TRUE(sim.ok());
    use_device(sim.device());
    answers = {K_ENTER, K_ENTER};
    headless::key(K_SPACE);
    upload();
    EXPECT_EQ(sim.join(), 0);
    EXPECT_EQ(sim.sim().received(), std::vector<unsigned char>(8, CLONE_ACK));
  }
  EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("Upload is completed"), std::string::npos);
  // After the transfer, its box gone: the reason and the directory.
  EXPECT_EQ(shots[1].find("U P L O A D"), std::string::npos);
  EXPECT_NE(shots[1].find("No backup could be written:"), std::string::npos) << shots[1];
  EXPECT_NE(shots[1].find("Not a directory"), std::string::npos);
  std::string shown = bad.size() > 70 ? bad.substr(bad.size() - 67) : bad;
  EXPECT_NE(shots[1].find(shown), std::string::npos);

  shots.clear();
  TempFile out;
  kr710sim::Options o = radio_takes();
  o.out_path = out.path;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  answers = {K_ESC, K_ENTER};  // no read-back; the notice
  headless::key(K_ENTER);
  headless::key(K_SPACE);
  headless::key(K_SPACE);
  download();
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(out.read(), bytes(eeprom_data));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].find("D O W N L O A D"), std::string::npos);
  EXPECT_NE(shots[1].find("No backup could be written:"), std::string::npos) << shots[1];
}

}  // namespace

namespace {
TEST_F(CloneTest, UndoAfterOverwriteOriginalDataGivesTheEditsBack) {
  // An edit made as the table makes one, then an Upload over it.
  {
    SetupStep edit;
    channels.ch[0].rx = channels.ch[0].tx = 147.0;
  }
  ASSERT_EQ(data_edited, 1);
  unsigned char edited[CLONE_IMAGE_LEN], raw[CLONE_IMAGE_LEN];
  setup.encode(edited);
  std::memcpy(raw, eeprom_data, sizeof raw);

  SimRunner sim(radio_sends());
  ASSERT_TRUE(sim.ok());
  use_device(sim.device());
  answers = {K_ENTER, K_ENTER};  // Overwrite original data: yes
  headless::key(K_SPACE);
  {
    SetupStep command;  // as the main loop brackets Upload
    upload();
  }
  EXPECT_EQ(sim.join(), 0);
  ASSERT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
  EXPECT_STREQ(curr_file, "            ");

  ASSERT_TRUE(setup.undo());
  unsigned char now[CLONE_IMAGE_LEN];
  setup.encode(now);
  EXPECT_EQ(std::memcmp(now, edited, sizeof now), 0);
  EXPECT_EQ(std::memcmp(eeprom_data, raw, sizeof raw), 0);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  EXPECT_EQ(data_edited, 1);
  EXPECT_DOUBLE_EQ(channels.ch[0].rx, 147.0);

  ASSERT_TRUE(setup.redo());
  EXPECT_EQ(std::memcmp(eeprom_data, radio_img, sizeof radio_img), 0);
  EXPECT_EQ(data_edited, 0);
}
}  // namespace
