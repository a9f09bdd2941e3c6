// read and write against the radio simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "sim_options.h"
#include "support/sim_runner.h"

namespace {

// The image as Open then Download sends it.
std::vector<unsigned char> encoded(const std::vector<unsigned char>& img) {
  // The order counts: img is const and nothing is returned here, so what format puts into the copy
  // has to come from what decode left behind. A decode of another image in between would change
  // the result.
  decode(img);
  // format works on a full copy, so bytes it leaves alone keep the values of img.
  std::vector<unsigned char> out(img);
  format(out.data());
  return out;
}

// A progress log fit for a file: one line per block, no control characters,
// the share done growing to all of it.
void expect_plain_progress(const std::string& err, int blocks) {
  int lines = 0;
  // Stepping at by one past each hit keeps find from returning the same match again. The search is
  // case-sensitive, so "in block 4" in an error message is not counted as progress.
  for (size_t at = 0; (at = err.find("Block ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, blocks) << err;
  // Where char is signed, a byte from 0x80 up would be negative and fail the comparison without
  // the cast. A carriage return or an escape fails here, as a log file must not hold the redrawing
  // of a screen.
  for (char c : err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  // One block of eight is 12.5%, shown rounded down as 12%, with one mark of eight in the bar. The
  // newline in the pattern proves that the line ends there.
  EXPECT_NE(err.find("Block 1 of 8   12%  [#-------]\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Block 8 of 8  100%  [########]\n"), std::string::npos) << err;
}

// Settings nobody would use, so that a restore shows.
termios odd_settings(const char* dev) {
  int fd = open(dev, O_RDWR | O_NOCTTY);
  termios t{};
  // The ASSERT macros need a function returning void, so a failed open is recorded here and the
  // zeroed struct returned by the next line.
  EXPECT_GE(fd, 0);
  if (fd < 0) return t;
  tcgetattr(fd, &t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  // The character size is a field of several bits, so it is cleared before CS7 is put in; a plain
  // OR onto CS8 would leave eight bits.
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
  tcsetattr(fd, TCSANOW, &t);
  // tcsetattr reports success when only some of the changes were made, so the settings are read
  // back: the later comparison is with what the device really holds.
  tcgetattr(fd, &t);
  close(fd);
  return t;
}

// Settings belong to the terminal and not to a descriptor, so a new open sees what the program
// left. O_NONBLOCK keeps that open from waiting for a carrier; if it fails, a zeroed struct comes
// back.
termios settings_of(const char* dev) {
  termios t{};
  int fd = open(dev, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    tcgetattr(fd, &t);
    close(fd);
  }
  return t;
}

// Compares the output speed and the control, input and local flags; the output flags, control
// characters and input speed are left out.
void expect_same_settings(const termios& a, const termios& b) {
  EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
}

TEST(CliRead, WholeImageByteForByte) {
  TempDir dir;
  const std::vector<unsigned char> img = unusual_image();
  write_image("radio.k71", img);
  kr710sim::Options o = upload_opts(std::string(dir.path()) + "/radio.k71");
  o.noise = 5;  // bytes before the first frame are skipped
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TempDir::read("got.k71"), img);
  // Joined only after the program has ended; a zero here says that the radio's side finished well
  // too, apart from what the program reported.
  EXPECT_EQ(sim.join(), 0);
  EXPECT_NE(r.err.find("Press radio's PTT"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Waiting for the radio"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Upload is completed: got.k71"), std::string::npos) << r.err;
  expect_plain_progress(r.err, 8);
}

TEST(CliRead, FaultsSayWhatHappenedAndWriteNoFile) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  const std::string image = std::string(dir.path()) + "/radio.k71";
  // Each row sets its fault through a lambda without captures, which converts to a plain function
  // pointer. The simulator counts blocks from 0 and the messages from 1: bad_check_block 3 is
  // reported as block 4, stop_block 2 as block 3.
  const struct {
    const char* what;
    void (*fault)(kr710sim::Options&);
    const char* says;
  } cases[] = {
      {"bad check", [](kr710sim::Options& o) { o.bad_check_block = 3; }, "mola-cli: BCC Error in block 4"},
      {"lead pulled",
       [](kr710sim::Options& o) {
         o.stop_block = 2;
         o.stop_after = 100;
         // The hangup makes this an error the program sees; the same stop without it leaves the
         // program waiting, as the next test uses.
         o.hangup = true;
       },
       "mola-cli: the port went away (lead unplugged?) in block 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh options for each case, so that one fault does not carry over into the next.
    kr710sim::Options o = upload_opts(image);
    c.fault(o);
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was saved"), std::string::npos) << r.err;
    EXPECT_FALSE(TempDir::exists("got.k71"));
    // The transfer was broken off, so the simulator is told to stop and its result is not checked.
    sim.stop_and_join();
  }
}

// A radio that stops in the middle of a frame is waited for as long as it
// takes, as on the screen; Ctrl+C ends the wait and gives the port back.
// SIGTERM ends the program at once, and the port still gets its settings.
TEST(CliRead, StoppedInTheMiddleRestoresThePortAndSavesNothing) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  const struct {
    int sig, status;
    // An interrupt is handled as an ordinary failure, status 1; SIGTERM gives the shell's number
    // for an end by signal, 128 + 15 = 143 on Linux.
    const char* says;
  } cases[] = {{SIGINT, 1, "mola-cli: stopped; nothing was saved"}, {SIGTERM, 128 + SIGTERM, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    kr710sim::Options o = upload_opts(std::string(dir.path()) + "/radio.k71");
    o.stop_block = 2;
    o.stop_after = 100;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    // Set before the program starts, so that these are the settings it finds and has to put back.
    const termios before = odd_settings(sim.device());
    CliRun run;
    ASSERT_TRUE(run.start({"read", "-p", sim.device(), "-o", "got.k71"}));
    // Two blocks are in and the third, stop_block 2 counted from 0, will not be completed, so the
    // signal meets a transfer under way and not one already finished.
    ASSERT_TRUE(run.wait_for_err("Block 2 of 8")) << run.err_so_far();
    run.signal(c.sig);
    CliResult r = run.finish();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(TempDir::exists("got.k71"));
    // Read while the simulator still runs, since its device is needed for the open.
    expect_same_settings(settings_of(sim.device()), before);
    sim.stop_and_join();
  }
}

// The whole image came in but the disk is full: a failure, said so, and
// nothing half-written is left.
TEST(CliRead, ASaveThatFailsAfterACompleteReadIsAFailure) {
  TempDir dir;
  write_image("radio.k71", unusual_image());
  SimRunner sim(upload_opts(std::string(dir.path()) + "/radio.k71"));
  ASSERT_TRUE(sim.ok());
  CliRun run;
  run.file_size_limit = 1500;  // less than an image, more than the messages
  ASSERT_TRUE(run.start({"read", "-p", sim.device(), "-o", "got.k71"}));
  CliResult r = run.finish();
  // The radio sent everything without trouble, which leaves the save as the only cause of the
  // failure.
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Block 8 of 8  100%"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mola-cli: Problem writing to file got.k71"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mola-cli: the image read is lost: no backup was written"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Upload is completed"), std::string::npos) << r.err;
  // Listing the whole directory also catches a temporary file under another name, which a check
  // for got.k71 alone would miss.
  EXPECT_EQ(TempDir::names("."), std::vector<std::string>{"radio.k71"});
}

TEST(CliRead, AnUnwritableTargetIsRefusedBeforeTheRadioSends) {
  TempDir dir;
  // Both the port and the target are bad here; the complaint about the file shows that the target
  // is tried first.
  CliResult r = run_cli({"read", "-p", "/dev/null", "-o", "no-such-dir/got.k71"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Problem opening file no-such-dir/got.k71"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("clone mode"), std::string::npos) << r.err;
}

TEST(CliRead, APortThatIsNoSerialPortIsSaid) {
  TempDir dir;
  // /dev/null can be opened but is no terminal, so this reaches the check of the device and not a
  // failed open.
  CliResult r = run_cli({"read", "-p", "/dev/null", "-o", "got.k71"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mola-cli: /dev/null: this is not a serial port; name one with -p"), std::string::npos) << r.err;
  EXPECT_FALSE(TempDir::exists("got.k71"));
}

TEST(CliWrite, TheEncodedFileByteForByte) {
  TempDir dir;
  const std::vector<unsigned char> img = unusual_image();
  write_image("radio.k71", img);
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  // An image of odd values: the check's findings are sent all the same.
  CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "--force", "radio.k71"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim.join(), 0);
  // The program sends the set-up encoded anew, so the radio's memory is compared with encoded(img)
  // and not with the file itself.
  const std::vector<unsigned char> want = encoded(img);
  EXPECT_EQ(std::memcmp(sim.sim().image(), want.data(), EEPROM_SIZE), 0);
  EXPECT_NE(r.err.find("Download is completed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Press Enter"), std::string::npos) << r.err;
  expect_plain_progress(r.err, 8);
}

TEST(CliWrite, RadioFaultsAreFailures) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  // Blocks count from 0 here as well: nack_block 1 is the second block, so the radio is left
  // holding block 1 alone.
  const struct {
    const char* what;
    void (*fault)(kr710sim::Options&);
    const char* says;
  } cases[] = {
      {"nack", [](kr710sim::Options& o) { o.nack_block = 1; },
       "mola-cli: NACK ( 15 ) in block 2; the radio holds block 1"},
      {"silent", [](kr710sim::Options& o) { o.silent = true; },
       "mola-cli: No response from radio in block 1; the radio took no block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kr710sim::Options o = download_opts();
    c.fault(o);
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "radio.k71"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    sim.stop_and_join();
  }
}

TEST(CliWrite, WithoutYesItWaitsForEnter) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  {
    // No Enter (the input ends): nothing goes out.
    SimRunner sim(download_opts());
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"write", "-p", sim.device(), "radio.k71"}, {}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Press radio's MON Key to start Downloading."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    sim.stop_and_join();
    // Looked at after the join, when nothing more can arrive; a count of zero rules out even a
    // part of a block.
    EXPECT_EQ(sim.sim().received().size(), 0u);
  }
  {
    // Enter, then Ctrl+C in the middle: the port comes back as it was.
    SimRunner sim(download_opts());
    ASSERT_TRUE(sim.ok());
    const termios before = odd_settings(sim.device());
    CliRun run;
    ASSERT_TRUE(run.start({"write", "-p", sim.device(), "radio.k71"}, {}, "\n"));
    ASSERT_TRUE(run.wait_for_err("Block 1 of 8")) << run.err_so_far();
    run.signal(SIGINT);
    CliResult r = run.finish();
    EXPECT_EQ(r.status, 1) << r.err;
    // No block number is expected, as the transfer runs on while the signal is on its way.
    EXPECT_NE(r.err.find("mola-cli: stopped in block"), std::string::npos) << r.err;
    expect_same_settings(settings_of(sim.device()), before);
    sim.stop_and_join();
  }
}

// The check comes before the port is even opened: a set-up with faults is
// refused with each of them named, and --force sends it.
TEST(CliWrite, ASetUpWithFaultsIsRefusedUnlessForced) {
  TempDir dir;
  std::vector<unsigned char> img = plain_image();
  // Channel records are 12 bytes long, so 0x080 + 12 starts channel 2. The word is stored high
  // byte first: 0xA5A0 is 42400.
  img[0x080 + 12 + 8] = 0xA5;  // channel 2: 265 MHz (42400 x 6.25 kHz)
  img[0x080 + 12 + 9] = 0xA0;
  // In the same 6.25 kHz steps, 0x1B55 is 6997, or 43731.25 kHz, which the message shows as 43.731
  // MHz.
  img[0x038] = 0x1B;  // a 43.73 MHz crystal
  img[0x039] = 0x55;
  write_image("big.k71", img);
  write_image("text.k71", std::vector<unsigned char>(2048, 'a'));
  // With /dev/null as the port, a program that opened it first would complain of the port and not
  // list these faults.
  CliResult r = run_cli({"write", "-p", "/dev/null", "--yes", "big.k71"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mola-cli: big.k71 is not fit for a radio:\n"
                       "  channel 2: RX/TX 265.00000 MHz is outside 134-174 MHz\n"
                       "  reference crystal 43.731 MHz: a KR-710 has 17.25 or 12.8 MHz\n"
                       "mola-cli: nothing was sent; --force sends it all the same\n"),
            std::string::npos)
      << r.err;
  r = run_cli({"write", "-p", "/dev/null", "--yes", "text.k71"});
  EXPECT_NE(r.err.find("  not a set-up: all 2048 bytes are 0x61\n"), std::string::npos) << r.err;

  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  // --force overrides the check but not the question, so without --yes an Enter is still needed.
  r = run_cli({"write", "-p", sim.device(), "--force", "big.k71"}, {}, "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("sending it all the same (--force)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Program the radio with big.k71? "), std::string::npos) << r.err;
  EXPECT_EQ(sim.join(), 0);
}

TEST(CliWrite, NoToTheQuestionSendsNothing) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"write", "-p", sim.device(), "radio.k71"}, {}, "n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Program the radio with radio.k71? "), std::string::npos) << r.err;
  // The plain image passes the check, so the refusal comes from the answer alone.
  EXPECT_EQ(r.err.find("not fit"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
  sim.stop_and_join();
  EXPECT_EQ(sim.sim().received().size(), 0u);
}

TEST(CliWrite, AFileThatCannotBeReadSendsNothing) {
  TempDir dir;
  // none.k71 was not created, and the port is no serial port either: the message about the file
  // shows which is tried first.
  CliResult r = run_cli({"write", "-p", "/dev/null", "--yes", "none.k71"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Problem opening file none.k71"), std::string::npos) << r.err;
}

}  // namespace
