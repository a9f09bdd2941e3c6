// The backups of read and write: one file per image moved, and a backup
// that cannot be written said on stderr without failing the transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "sim_options.h"
#include "support/sim_runner.h"
#include "support/tempdir.h"

namespace {

// compare() cuts the range to the length of s, so a name shorter than head is just unequal.
bool starts(const std::string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }

// Two transfers share one directory: the read leaves one file equal to the radio's image, and the
// write adds a second beside it.
TEST(CliBackups, ReadAndWriteEachKeepTheImageTheyMoved) {
  TempDir dir;
  const std::string backups = std::string(dir.path()) + "/backups";
  const std::vector<std::string> env = {"MOLA_BACKUP_DIR=" + backups};
  const std::vector<unsigned char> img = unusual_image();
  write_image("radio.k71", img);
  {
    // The enclosing block ends this simulator before the next one is started.
    SimRunner sim(upload_opts(std::string(dir.path()) + "/radio.k71"));
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim.join(), 0);
  }
  std::vector<std::string> names = TempDir::names(backups);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(starts(names[0], "KR-710_read_")) << names[0];
  EXPECT_EQ(TempDir::read((backups + "/" + names[0]).c_str()), img);

  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"write", "-p", sim.device(), "--yes", "--force", "got.k71"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim.join(), 0);
  names = TempDir::names(backups);
  ASSERT_EQ(names.size(), 2u);
  // Index 1 is the write only when the names come sorted: 'r' lies before 'w'.
  EXPECT_TRUE(starts(names[1], "KR-710_write_")) << names[1];
  std::vector<unsigned char> sent = TempDir::read((backups + "/" + names[1]).c_str());
  ASSERT_EQ(sent.size(), static_cast<size_t>(EEPROM_SIZE));
  // Held against what the simulator received and not against got.k71, so the backup has to show
  // the bytes as they were sent.
  EXPECT_EQ(std::memcmp(sim.sim().image(), sent.data(), EEPROM_SIZE), 0);
  EXPECT_EQ(r.err.find("backup"), std::string::npos) << r.err;
}

// A read that breaks off must leave no file that could pass for a good copy; a backup that fails
// must leave the transfer's status at 0 and be reported on stderr.
TEST(CliBackups, AFailedReadKeepsNoneAndAFailedBackupFailsNothing) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  const std::string image = std::string(dir.path()) + "/radio.k71";
  const std::string backups = std::string(dir.path()) + "/backups";
  {
    kr710sim::Options o = upload_opts(image);
    o.bad_check_block = 7;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, {"MOLA_BACKUP_DIR=" + backups});
    EXPECT_EQ(r.status, 1) << r.err;
    // The program gave up on this transfer, so the simulator is told to stop instead of being left
    // to reach its own end.
    sim.stop_and_join();
    EXPECT_TRUE(TempDir::names(backups).empty());
  }

  // A directory that cannot be made: its parent is a plain file.
  const std::string bad = image + "/backups";
  SimRunner sim(upload_opts(image));
  ASSERT_TRUE(sim.ok());
  CliResult r = run_cli({"read", "-p", sim.device(), "-o", "got.k71"}, {"MOLA_BACKUP_DIR=" + bad});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(TempDir::read("got.k71"), plain_image());
  // The line has to carry the system's reason for a path that leads through a plain file (ENOTDIR)
  // and the whole directory name.
  EXPECT_NE(r.err.find("mola-cli: no backup could be written: Not a directory: " + bad), std::string::npos) << r.err;
}

}  // namespace
