/*
 * Draws a box over the text screen for a device error, waits for Retry or Cancel and then puts the
 * covered cells back. The handler takes its wording from the message table and answers through its
 * return value. A cancel also sets crit_err_flag, which a retry leaves untouched.
 */
#include "files/criterr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "toolkit/colour_sets.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "toolkit/waits.h"
#include "platform/program_reset.h"
#include "platform/narrow.h"

int16_t crit_err_flag = 0;

namespace {
// The box: rows 8..13, columns 26..52; the save covers one row and column more.
enum { TOP = 8, LEFT = 26, BOTTOM = 13, RIGHT = 52, SAVE_BOTTOM = 14, SAVE_RIGHT = 53 };
enum { WIDTH = RIGHT - LEFT + 1 };

// The position in the table is the error code, so the order must stay: code 2 gives "Not ready",
// and code 22, one past the end, gives "Device error 22".
const char* const messages[] = {
    "Write protected",
    "No such drive",
    "Not ready",
    "Unknown command",
    "Data error",
    "Bad REQ",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Out of Paper",
    "Write fault",
    "Read fault",
    "General failure",
    // Later DOS versions
    "Sharing violation",
    "Lock violation",
    "Invalid disk change",
    "FCB unavailable",
    "Sharing buffer full",
    "Code page mismatch",
    "Out of input",
    "Disk full",
    "Path not found",
};
enum { N_MESSAGES = sizeof messages / sizeof messages[0] };

}  // namespace

const char* crit_err_message(int code) {
  // Static because the caller gets a pointer to it; the next unlisted code overwrites the text.
  static char other[32];
  if (code >= 0 && code < N_MESSAGES) return messages[code];
  snprintf(other, sizeof other, "Device error %d", code);
  return other;
}

int crit_err_handler(int drive, int /*device*/, int code) {
  // 7 rows by 28 columns, the same rectangle that the peek and the poke below use; all three must
  // change together.
  cell_t saved[(SAVE_BOTTOM - TOP + 1) * (SAVE_RIGHT - LEFT + 1)];
  int old_attr = disp_getattr();
  int normal = warning_atr[1];
  int high = warning_atr[2];

  msm_hidecursor();
  disp_peekbox(saved, TOP, LEFT, SAVE_BOTTOM, SAVE_RIGHT);
  disp_fillbox(static_cast<cell_t>(normal << 8 | ' '), TOP, LEFT, BOTTOM, RIGHT);
  disp_box(0, normal, TOP, LEFT, BOTTOM, RIGHT);
  disp_setattr(normal);

  if (drive != 0) {
    disp_move(TOP, 30);
    disp_putc(0xB5);
    disp_printf("Drive Error (%c:)", drive);
    disp_putc(0xC6);
  }

  const char* msg = crit_err_message(code);
  int len = narrow<int>(strlen(msg));
  if (len > WIDTH - 2) len = WIDTH - 2;  // keep it off the frame
  // Centred in the box: "Not ready" has 9 characters, so it starts at 26 + (27 - 9) / 2 = column
  // 35.
  disp_move(10, LEFT + (WIDTH - len) / 2);
  disp_printf("%.*s", len, msg);

  disp_move(11, 32);
  disp_setattr(high);
  disp_putc('R');
  disp_setattr(normal);
  disp_printf("etry or ");
  disp_setattr(high);
  disp_putc('C');
  disp_setattr(normal);
  disp_printf("ancel");

  int c;
  do {
    chirp();
    // The mask leaves a 7-bit character, which toupper can take; any key but R and C chirps and
    // asks again.
    c = toupper(bioskey(0) & 0x7F);
  } while (c != 'R' && c != 'C');

  disp_pokebox(saved, TOP, LEFT, SAVE_BOTTOM, SAVE_RIGHT);
  disp_setattr(old_attr);
  msm_showcursor();

  if (c == 'R') return 1;
  crit_err_flag = code == 0 ? static_cast<int>(CE_CANCELLED_WP) : code;
  return 3;
}

void criterr_reset() { crit_err_flag = 0; }

namespace {
const ProgramReset registered(RESET_FILES, "criterr", criterr_reset);
}  // namespace
