/*
 * Exercises the critical-error box, the stack of error handlers and the mapping from errno to
 * device codes, all on a headless screen and keyboard. The box is caught in two ways: keys
 * scripted beforehand answer it, or a stall handler runs while it waits, copies the screen into
 * one shared record and pushes the answering key. A handler's answer of 1 means retry and 3 means
 * cancel, and a cancel also leaves the code in a global flag. The later tests go through the file
 * and printer services, which reach the box only while a handler is hooked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/colour_sets.h"
#include "files/criterr.h"
#include "platform/console.h"
#include "platform/device_error.h"
#include "platform/fileio.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "support/headless_fixture.h"
#include "toolkit/criterr.h"
#include "toolkit/waits.h"

namespace {

class CritErrTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(1);  // warning_atr: normal 0x70, highlight 0x7F
  }
  void TearDown() override {
    // The variable belongs to the process, so one set by a printer test would otherwise carry over
    // into later tests.
    unsetenv("MOLA_LPT1");
    HeadlessTest::TearDown();
  }
  // A screen full of different cells, to see the restore.
  static void fill_pattern() {
    // The attribute is the high byte and the character the low one: row 1, column 2 gives
    // attribute 9 and 'D', so 0x0944. Neighbouring cells differ, so a shifted or partial restore
    // shows up.
    for (int r = 0; r < DISP_ROWS; ++r)
      for (int c = 0; c < DISP_COLS; ++c)
        disp_pokew(r, c, static_cast<cell_t>(((r * 7 + c) & 0x7F) << 8 | ('A' + (r + c) % 26)));
  }
  static std::vector<cell_t> cells() {
    const cell_t* p = disp_cells();
    return std::vector<cell_t>(p, p + DISP_ROWS * DISP_COLS);
  }
};

// The box as it stands while the handler waits for a key.
struct Seen {
  std::string top, message_row, prompt;
  int r_attr = 0, e_attr = 0, c_attr = 0;
};
// Global because the stall handlers are lambdas without captures; the test body reads it after the
// box has closed.
Seen seen;
void look() {
  seen.top = headless::row_text(8, 26, 27);
  seen.message_row = headless::row_text(10, 26, 27);
  seen.prompt = headless::row_text(11, 26, 27);
  // The prompt starts 6 cells into the box, at column 32: 'R' is there, the plain 'e' follows at
  // 33, and 'C' is 9 further on, at 41.
  seen.r_attr = headless::attr(11, 32);
  seen.e_attr = headless::attr(11, 33);
  seen.c_attr = headless::attr(11, 41);
}

TEST_F(CritErrTest, MessagesAreCentredInTheBox) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "Write protected"},  {1, "No such drive"}, {2, "Not ready"},        {3, "Unknown command"},
      {4, "Data error"},       {5, "Bad REQ"},       {6, "Seek error"},       {7, "Unknown media type"},
      {8, "Sector not found"}, {9, "Out of Paper"},  {10, "Write fault"},     {11, "Read fault"},
      {12, "General failure"}, {20, "Disk full"},    {99, "Device error 99"}, {-1, "Device error -1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    EXPECT_STREQ(crit_err_message(k.code), k.text);
    headless_reset();
    // Set again on each pass, because the reset just before is followed by a fresh box whose
    // attributes are checked.
    set_colour_sets(1);
    headless::set_stall_handler([] {
      look();
      kbd_push(0x2E63, 0);
    });  // then 'c'
    EXPECT_EQ(crit_err_handler(0, DEVW_CHAR, k.code), 3);
    int len = static_cast<int>(strlen(k.text));
    // Worked for "Write protected": 15 characters in 27 cells start at cell 6. Cell 0 is the
    // frame, so 5 blanks come before the text and 26 - 6 - 15 = 5 after it. With an even length
    // the odd blank falls on the right.
    int col = (27 - len) / 2;
    std::string expect = std::string(col - 1, ' ') + k.text;
    EXPECT_EQ(seen.message_row.substr(1, col - 1 + len), expect);
    EXPECT_EQ(seen.message_row.substr(col + len, 26 - col - len), std::string(26 - col - len, ' '));
    // A printer error names no drive: the top frame line is whole.
    EXPECT_EQ(seen.top, "\xC9" + std::string(25, '\xCD') + "\xBB");
    EXPECT_EQ(seen.prompt.substr(6, 15), "Retry or Cancel");
    EXPECT_EQ(seen.r_attr, 0x7F);
    EXPECT_EQ(seen.e_attr, 0x70);
    EXPECT_EQ(seen.c_attr, 0x7F);
  }
}

TEST_F(CritErrTest, DiskErrorNamesTheDriveAndCancelSetsTheFlag) {
  fill_pattern();
  std::vector<cell_t> before = cells();
  headless::set_stall_handler([] {
    look();
    kbd_push(0x2E63, 0);
  });  // 'c'
  EXPECT_EQ(crit_err_handler('A', 0x0000, 2), 3);
  // The title is 18 cells, 16 of text and two frame ends. The literal is split because the 'D' of
  // "Drive" is a hex digit and would be read as part of the \xB5 escape.
  EXPECT_EQ(seen.top.substr(4, 18),
            "\xB5"
            "Drive Error (A:)"
            "\xC6");
  EXPECT_EQ(seen.top.substr(0, 4), "\xC9\xCD\xCD\xCD");
  EXPECT_EQ(seen.message_row.substr(9, 9), "Not ready");
  EXPECT_EQ(crit_err_flag, 2);
  EXPECT_EQ(cells(), before);
}

TEST_F(CritErrTest, OtherKeysOnlyChirpAndRetryLeavesTheFlag) {
  fill_pattern();
  std::vector<cell_t> before = cells();
  // The box sounds the program's error sound, once before each key.
  int sounds = sound_count();
  chirp();
  // Measured rather than assumed, so the test holds however many tones one chirp makes.
  const int per_chirp = sound_count() - sounds;
  const int chirp_last = sound_last_freq();
  sound_reset();
  headless::key(0x1E61);  // a
  headless::key(0x011B);  // Esc
  headless::key(0x1352);  // R
  EXPECT_EQ(crit_err_handler(0, DEVW_CHAR, 9), 1);
  EXPECT_EQ(crit_err_flag, 0);
  EXPECT_EQ(cells(), before);
  // Three keys were read (a, Esc, R), so three chirps are due, counted from the reset above.
  EXPECT_EQ(sound_count(), 3 * per_chirp);
  EXPECT_EQ(sound_last_freq(), chirp_last);
}

TEST_F(CritErrTest, CancelledWriteProtectIsToldFromNoError) {
  headless::key(0x2E43);  // C
  EXPECT_EQ(crit_err_handler(0, DEVW_DISK, DE_WRITE_PROTECT), 3);
  EXPECT_EQ(crit_err_flag, CE_CANCELLED_WP);
  // Write protect is code 0, which alone would look like a flag never set. The cancelled value
  // keeps 0 in its low byte and differs from 0 as a whole.
  EXPECT_EQ(crit_err_flag & 0xFF, 0);
}

// Handlers that record their calls, to see which one is in force.
std::vector<std::string> calls;
int first_handler(int drive, int, int code) {
  calls.push_back("first " + std::to_string(drive) + " " + std::to_string(code));
  return 1;
}
int second_handler(int drive, int, int code) {
  calls.push_back("second " + std::to_string(drive) + " " + std::to_string(code));
  return 3;
}

TEST_F(CritErrTest, HandlersStackAndTheLastOneUnhooks) {
  calls.clear();
  EXPECT_EQ(report_device_error(2, DEVW_CHAR), CE_FAIL);  // nobody hooked
  {
    zCEHandler outer(first_handler);
    // Device word 1 without the character bit is the second drive, passed on as 'A' + 1 = 66. The
    // character and DEVW_DISK reports below arrive with drive 0.
    EXPECT_EQ(report_device_error(2, 0x0001), CE_RETRY);  // drive B
    {
      zCEHandler inner(second_handler);
      EXPECT_EQ(report_device_error(9, DEVW_CHAR | 1), CE_FAIL);
      inner.previous();
      EXPECT_EQ(report_device_error(12, DEVW_DISK), CE_RETRY);
    }  // destruction after previous() changes nothing
    // Still answered by the outer handler: had the inner destructor unhooked a second time, this
    // would fail with nobody hooked.
    EXPECT_EQ(report_device_error(4, DEVW_DISK), CE_RETRY);
    outer.previous();
    EXPECT_EQ(crit_error_hook(), nullptr);
    EXPECT_EQ(report_device_error(2, DEVW_DISK), CE_FAIL);
  }
  std::vector<std::string> want = {"first 66 2", "second 0 9", "first 0 12", "first 0 4"};
  EXPECT_EQ(calls, want);
}

TEST_F(CritErrTest, FileServicesReachTheBox) {
  zCEHandler h(crit_err_handler);
  // Device failures of the file services, by errno: Retry, then Cancel.
  headless::key('r');
  headless::key('c');
  EXPECT_EQ(file_device_error(EIO), CE_RETRY);
  // No operation is given with the errno, so EIO becomes the general failure rather than a read or
  // write fault.
  EXPECT_EQ(file_device_error(EIO), CE_FAIL);
  EXPECT_EQ(crit_err_flag, DE_GENERAL_FAILURE);
  criterr_reset();
  // A missing file is no device failure: no box, no key taken.
  EXPECT_EQ(file_device_error(ENOENT), CE_FAIL);
  EXPECT_EQ(crit_err_flag, 0);
  h.previous();
}

// The errno alone does not decide: ENOSPC is out of paper on a character device but disk full on a
// disk, and EIO depends on the operation too. A result of -1 means no device failure, so no box is
// due.
TEST_F(CritErrTest, ErrnoToCode) {
  struct Case {
    int err, op, device, code;
  } cases[] = {
      {EROFS, DEV_OP_OPEN, DEVW_DISK, DE_WRITE_PROTECT},
      {ENXIO, DEV_OP_OPEN, DEVW_CHAR, DE_NOT_READY},
      {ENODEV, DEV_OP_WRITE, DEVW_CHAR, DE_NOT_READY},
      {ENOENT, DEV_OP_OPEN, DEVW_CHAR, DE_NOT_READY},
      {ENOENT, DEV_OP_OPEN, DEVW_DISK, -1},
      {EACCES, DEV_OP_OPEN, DEVW_DISK, -1},
      {ENOSPC, DEV_OP_WRITE, DEVW_CHAR, DE_OUT_OF_PAPER},
      {ENOSPC, DEV_OP_WRITE, DEVW_DISK, DE_DISK_FULL},
      {EIO, DEV_OP_READ, DEVW_DISK, DE_READ_FAULT},
      {EIO, DEV_OP_WRITE, DEVW_DISK, DE_WRITE_FAULT},
      {EIO, DEV_OP_OPEN, DEVW_CHAR, DE_NOT_READY},
      {EIO, DEV_OP_ANY, DEVW_DISK, DE_GENERAL_FAILURE},
      {EPIPE, DEV_OP_WRITE, DEVW_CHAR, DE_WRITE_FAULT},
      {ETIMEDOUT, DEV_OP_WRITE, DEVW_CHAR, DE_NOT_READY},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.err);
    EXPECT_EQ(device_error_code(k.err, k.op, k.device), k.code);
  }
}

TEST_F(CritErrTest, PrinterOutOfPaperOffersRetryUntilCancel) {
  // /dev/full answers every write with "no space", as a printer out of paper.
  setenv("MOLA_LPT1", "/dev/full", 1);
  zCEHandler h(crit_err_handler);
  // Answers the first box only. The retried write fails again, the script is then empty, and the
  // stall handler records the second box and cancels it.
  headless::key('r');
  headless::set_stall_handler([] {
    look();
    kbd_push(0x2E63, 0);
  });
  const char text[] = "report\n";
  EXPECT_EQ(lpt_print(1, text, sizeof text - 1), 0);
  EXPECT_EQ(seen.message_row.substr(7, 12), "Out of Paper");
  EXPECT_EQ(crit_err_flag, DE_OUT_OF_PAPER);
  h.previous();
}

}  // namespace
