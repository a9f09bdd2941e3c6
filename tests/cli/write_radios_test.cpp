// mola-cli write against the simulator beyond one plain write: the
// read-back of --verify, the radio's own hardware values, and many radios
// in a row with their log.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "sim_options.h"
#include "support/sim_runner.h"

namespace {

// A radio that takes the set-up and, once it holds it, sends it back.
kr710sim::Options reading_back() {
  kr710sim::Options o = download_opts();
  o.read_back = true;
  o.fast = true;
  o.delay_ms = 1200;  // after the program's drain of the line
  return o;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string text_of(const char* name) {
  const std::vector<unsigned char> bytes = TempDir::read(name);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CliWriteVerify, TheReadBackComparedByteForByte) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  {
    SimRunner sim(reading_back());
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "--verify", "radio.k71"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Verified: the radio holds the 2048 bytes sent."), std::string::npos) << r.err;
    EXPECT_EQ(sim.join(), 0);
  }
  // The radio did not take one byte: channel 2's receive word.
  kr710sim::Options o = reading_back();
  o.wrong_byte = 0x080 + 12 + 9;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "--verify", "radio.k71"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_LT(r.err.find("Download is completed"), r.err.find("Read-back:")) << r.err;
  EXPECT_NE(
      r.err.find(
          "mola-cli: verify: the radio holds 1 byte other than sent:\n  channel 2 rx (RX): 145.55000 -> 145.45000\n"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("  at 0x095: 0x"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Verified"), std::string::npos) << r.err;
}

TEST(CliWriteHardware, TheRadiosOwnValuesGoInstead) {
  TempDir dir;
  const std::vector<unsigned char> radio = plain_image();
  std::vector<unsigned char> other = radio;
  other[0x038] = 0x08;  // the other radio's 12.8 MHz crystal and 300 ms
  other[0x039] = 0x00;
  other[0x041] = 60;
  write_image("radio.k71", radio);
  write_image("other.k71", other);
  TempDir::write((std::string(dir.path()) + "/KR-710_read_20270101T000000.k71").c_str(), radio);

  // Told, with the way to send the radio's own, before the port is opened.
  CliResult r =
      run_cli({"write", "-p", "/dev/null", "--yes", "other.k71"}, {"MOLA_BACKUP_DIR=" + std::string(dir.path())});
  const std::string backup = std::string(dir.path()) + "/KR-710_read_20270101T000000.k71";
  EXPECT_NE(r.err.find("mola-cli: other.k71 has other hardware values than the radio last read (" + backup +
                       "):\n  reference crystal: 12.8 MHz, the radio's 17.25 MHz\n"
                       "  power-save on time: 300 ms, the radio's 100 ms\n"
                       "  --keep-hardware-from " +
                       backup + " sends the radio's own.\n"),
            std::string::npos)
      << r.err;

  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  r = run_cli({"write", "-p", sim.device(), "--yes", "--keep-hardware-from", "radio.k71", "other.k71"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("sending the hardware values of radio.k71, not those of other.k71:\n"
                       "  reference crystal: 12.8 MHz, the radio's 17.25 MHz\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(sim.join(), 0);
  const unsigned char* got = sim.sim().image();
  EXPECT_EQ(std::vector<unsigned char>(got + 0x038, got + 0x042),
            std::vector<unsigned char>(radio.begin() + 0x038, radio.begin() + 0x042));
}

// Three radios, the second refusing block 4: one line each, the log's
// three lines, the summary; every write kept as a backup.
TEST(CliWriteRepeat, ThreeRadiosOneRefusingABlock) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  const std::string backups = std::string(dir.path()) + "/backups";
  kr710sim::Options o = download_opts();
  o.repeat = true;
  o.nack_block = 3;
  o.nack_session = 2;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"write", "-p", sim.device(), "--repeat", "--yes", "--log", "fleet.csv", "radio.k71"},
                        {"MOLA_BACKUP_DIR=" + backups}, "\n\n\n");
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> names = TempDir::names(backups);
  ASSERT_EQ(names.size(), 3u);
  const std::vector<std::string> out = lines_of(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], "radio 1: programmed (backup " + backups + "/" + names[0] + ")");
  EXPECT_EQ(out[1], "radio 2: FAILED: NACK ( 15 ) in block 4; the radio holds blocks 1 to 3 (backup " + backups + "/" +
                        names[1] + ")");
  EXPECT_EQ(out[2], "radio 3: programmed (backup " + backups + "/" + names[2] + ")");
  EXPECT_EQ(out[3], "2 programmed, 1 failed");
  EXPECT_EQ(r.err.find("Problem writing to file fleet.csv"), std::string::npos) << r.err;

  const std::vector<std::string> log = lines_of(text_of("fleet.csv"));
  ASSERT_EQ(log.size(), 3u);
  const char* const result[] = {"programmed,8", "failed,3", "programmed,8"};
  for (int i = 0; i < 3; ++i) {
    const std::regex line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d," + std::string(result[i]) + "," + backups + "/" +
                          names[static_cast<size_t>(i)] + ",off$");
    EXPECT_TRUE(std::regex_match(log[static_cast<size_t>(i)], line)) << log[static_cast<size_t>(i)];
  }
}

// Ctrl+C in the middle of a radio ends the run: that radio failed, with
// exactly the blocks it took, and the summary follows.
TEST(CliWriteRepeat, CtrlCEndsTheRunWithASummary) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  kr710sim::Options o = download_opts();
  o.repeat = true;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  CliRun run;
  ASSERT_TRUE(
      run.start({"write", "-p", sim.device(), "--repeat", "--yes", "--log", "fleet.csv", "radio.k71"}, {}, "\n\n\n"));
  // The second radio has taken block 3: block 4 goes.
  auto in_radio_2 = [&] {
    const std::string e = run.err_so_far();
    const size_t at = e.find("Radio 2:");
    return at != std::string::npos && e.find("Block 3 of 8", at) != std::string::npos;
  };
  for (int waited = 0; waited < 60000 && !in_radio_2(); waited += 20) usleep(20000);
  ASSERT_TRUE(in_radio_2()) << run.err_so_far();
  run.signal(SIGINT);
  CliResult r = run.finish();
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> out = lines_of(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0], "radio 1: programmed");
  // Stopped while block 4 went or its reply was due: the radio holds 3 or 4.
  EXPECT_TRUE(
      std::regex_match(out[1], std::regex("radio 2: FAILED: stopped in block 4; the radio holds blocks 1 to [34]")))
      << out[1];
  EXPECT_EQ(out[2], "1 programmed, 1 failed");
  const std::string log = text_of("fleet.csv");
  EXPECT_EQ(lines_of(log).size(), 2u) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(",stopped,[34],,off\n$"))) << log;
}

}  // namespace

namespace {

// compare reads the radio and says what a write would change, without
// writing: exit 1 while it would, 0 once the radio holds the file.
TEST(CliCompare, WhatAWriteWouldChange) {
  TempDir dir;
  const std::vector<unsigned char> held = plain_image();
  std::vector<unsigned char> file = held;
  file[0x080 + 12 + 9] = static_cast<unsigned char>(file[0x080 + 12 + 9] - 8);  // channel 2 down 50 kHz
  file[0x600] = 0x77;                                                           // a byte no field holds
  write_image("held.k71", held);
  write_image("file.k71", file);
  const std::string radio = std::string(dir.path()) + "/held.k71";
  {
    SimRunner sim(upload_opts(radio));
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"compare", "-p", sim.device(), "file.k71"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "A write of file.k71 would change (the radio's value -> the file's):\n"
              "  channel 2 rx (RX): 145.55000 -> 145.50000\n"
              "  channel 2 tx (TX): 145.55000 -> 145.50000\n"
              "  1 byte the program does not write differs (they go to the radio as they are): 0x600\n");
    EXPECT_EQ(sim.join(), 0);
  }
  SimRunner sim(upload_opts(radio));
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"compare", "-p", sim.device(), "held.k71"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The radio holds held.k71 already: a write would change nothing.\n");
  // A radio that breaks off: trouble, not a difference.
  kr710sim::Options o = upload_opts(radio);
  o.bad_check_block = 2;
  SimRunner bad(o);
  ASSERT_TRUE(bad.ok());
  r = run_cli({"compare", "-p", bad.device(), "held.k71"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("mola-cli: BCC Error in block 3; nothing was compared"), std::string::npos) << r.err;
}

}  // namespace
