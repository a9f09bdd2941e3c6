// The backups of read and write: one file per image moved, and a backup
// that cannot be written said on stderr without failing the transfer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "support/sim_runner.h"
#include "support/tempdir.h"

namespace {

kr710sim::Options radio_sends(const std::string& image) {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_UPLOAD;
  o.image_path = image;
  o.fast = true;
  o.delay_ms = 1200;   // after the program's drain of the line
  o.reply_timeout_ms = 3000;
  return o;
}

kr710sim::Options radio_takes() {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_DOWNLOAD;
  o.idle_timeout_ms = 20000;
  o.reply_delay_ms = 0;
  return o;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool starts(const std::string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }

TEST(CliBackups, ReadAndWriteEachKeepTheImageTheyMoved) {
  TempDir dir;
  const std::string backups = std::string(dir.path()) + "/backups";
  const std::vector<std::string> env = {"MOLA_BACKUP_DIR=" + backups};
  const std::vector<unsigned char> img = unusual_image();
  write_image("radio.k71", img);
  {
    SimRunner sim(radio_sends(std::string(dir.path()) + "/radio.k71"));
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim.join(), 0);
  }
  std::vector<std::string> names = names_in(backups);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(starts(names[0], "KR-710_read_")) << names[0];
  EXPECT_EQ(TempDir::read((backups + "/" + names[0]).c_str()), img);

  SimRunner sim(radio_takes());
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "got.k71"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim.join(), 0);
  names = names_in(backups);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(starts(names[1], "KR-710_write_")) << names[1];
  std::vector<unsigned char> sent = TempDir::read((backups + "/" + names[1]).c_str());
  ASSERT_EQ(sent.size(), (size_t)EEPROM_SIZE);
  EXPECT_EQ(std::memcmp(sim.sim().image(), sent.data(), EEPROM_SIZE), 0);
  EXPECT_EQ(r.err.find("backup"), std::string::npos) << r.err;
}

TEST(CliBackups, AFailedReadKeepsNoneAndAFailedBackupFailsNothing) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  const std::string image = std::string(dir.path()) + "/radio.k71";
  const std::string backups = std::string(dir.path()) + "/backups";
  {
    kr710sim::Options o = radio_sends(image);
    o.bad_check_block = 7;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, {"MOLA_BACKUP_DIR=" + backups});
    EXPECT_EQ(r.status, 1) << r.err;
    sim.stop_and_join();
    EXPECT_TRUE(names_in(backups).empty());
  }

  // A directory that cannot be made: its parent is a plain file.
  const std::string bad = image + "/backups";
  SimRunner sim(radio_sends(image));
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, {"MOLA_BACKUP_DIR=" + bad});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(TempDir::read("got.k71"), plain_image());
  EXPECT_NE(r.err.find("mola-cli: no backup could be written: Not a directory: " + bad), std::string::npos)
      << r.err;
}

}  // namespace
