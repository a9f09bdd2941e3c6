// Upload and Download: the clone link with the radio, eight 261-byte
// frames each answered, shown in a transfer box with a progress bar.
#include "radio/clone.h"

#include <time.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/config.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/pacing.h"
#include "radio/clone_frame.h"
#include "toolkit/box.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"

namespace {

enum {
  FLUSH_MS = 700,
  ACK_PAUSE_MS = 110,          // upload: before and after each 0x06
  FRAME_PAUSE_MS = 110,        // download: before each frame
  REPLY_PAUSE_MS = 165,        // download: after the check byte
  REPLY_TRIES = 15,
  UPLOAD_END_TICKS = 36,
  DOWNLOAD_END_TICKS = 54,
  BAR_COL = 10,
  SPIN_COL = 20,
  PERCENT_COL = 24,
  PROGRESS_ROW = 5,
  MESSAGE_ROW = 3
};

// Results of recv_timed; recv_polled answers -1 for a line error instead.
enum { RECV_BYTE = 0, RECV_ERROR = 1, RECV_ESC = 2, RECV_FAILED = 3 };
enum { POLLED_ERROR = -1, POLLED_FAILED = -2 };

const unsigned char BAR_EMPTY = 0xB0, BAR_DONE = 0xB2, END_MARK = 0x02;

const char* const clone_mode_lines[3] = {
    " Switch OFF, and while holding PTT Switch",
    " and LAMP Key, switch back ON. Release PTT",
    " Switch and LAMP Key, then press [SPACE].",
};

CloneLine* line_set = nullptr;

CloneLine& line() {
  static SerialCloneLine serial;
  return line_set ? *line_set : serial;
}

int spinner_pos = 0;

// spin_delay's clock: where the last byte started on the sending rhythm,
// and where the last pause ended.
long long spin_mark_ns = 0;
long long spin_end_ns = 0;
long long last_poll_ns = 0;

// The port stays ours only for one transfer: another program may want the
// lead in between.
struct PortHold {
  ~PortHold() { line().close(); }
};

int init_port() {
  spin_mark_ns = spin_end_ns = 0;
  last_poll_ns = mono_ns();
  return line().open(com_port);
}

// The pause after each byte sent, in 180ths of the byte spacing: 180 is the
// byte and its silence, counted from the byte's start; a further pause
// follows the one before it.  Sleeps on the clock, keeping the screen and
// keyboard alive between bytes.
void spin_delay(int n) {
  const long long now = mono_ns();
  long long base = spin_mark_ns > spin_end_ns ? spin_mark_ns : spin_end_ns;
  if (base == 0) base = now;
  const long long target = base + line().spacing_ns() * (long long)n / 180;
  if (target > now) {
    if (target - now > 2000000LL && now - last_poll_ns > 20000000LL) {
      console_poll(0, -1);
      last_poll_ns = mono_ns();
    }
    const timespec ts = ns_to_timespec(target);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
  spin_end_ns = target > now ? target : now;
}

// Waits at least n milliseconds on the program's clock.
void pause_ms(int n) {
  const long t0 = clock_ms();
  for (;;) {
    long left = n - (clock_ms() - t0);
    if (left <= 0) return;
    console_poll((int)left, -1);
  }
}

// 1 when the byte went out and the line took it; 0 when the transmitter
// was stuck, the line failed, or the byte has not left after its pause.
int send_byte(unsigned char c) {
  if (!line().send_byte(c)) return 0;
  const long long now = mono_ns();
  // A byte sent on the heels of a pause keeps the pause's rhythm.
  spin_mark_ns = (spin_end_ns && now - spin_end_ns < CHAR_TIME_NS) ? spin_end_ns : now;
  spin_delay(180);
  return (line().line_status() & (LSR_THR_EMPTY | LSR_TX_EMPTY)) ? 1 : 0;
}

// Ctrl+Break leaves an empty key code in front of the keyboard buffer, which
// the key tests read as no key at all: any key typed after it, Esc too,
// would stay hidden for the rest of the transfer.
void drop_break_key() {
  while (kbd_count() > 0 && bioskey(1) == 0) bioskey(0);
}

// Longest wait on the line before the keyboard is looked at again.
const int KEY_SLICE_MS = 100;

// Bytes already there are thrown away; Esc ends the wait early and is left
// for the next receive to see.
void flush_input() {
  const long t0 = clock_ms();
  for (;;) {
    long left = FLUSH_MS - (clock_ms() - t0);
    if (left <= 0) return;
    unsigned char b;
    drop_break_key();
    int r = line().receive(b, left < KEY_SLICE_MS ? (int)left : KEY_SLICE_MS);
    if (r == RX_FAILED) return;
    if (r == RX_KEY) {
      if ((uint16_t)bioskey(1) == K_ESC) return;
      bioskey(0);
    }
  }
}

// One byte within CLONE_REPLY_TIMEOUT_MS: RECV_BYTE, RECV_ERROR (time-out
// or line error), RECV_ESC, RECV_FAILED (the line is gone).
int recv_timed(unsigned char& b) {
  b = 0;
  drop_break_key();
  if (chk_ESC_Key()) return RECV_ESC;
  const long long deadline = mono_ns() + CLONE_REPLY_TIMEOUT_MS * 1000000LL;
  for (;;) {
    long long left = deadline - mono_ns();
    int ms = left <= 0 ? 0 : (int)((left + 999999) / 1000000);
    int r = line().receive(b, ms < KEY_SLICE_MS ? ms : KEY_SLICE_MS);
    switch (r) {
      case RX_BYTE: return RECV_BYTE;
      case RX_ERROR: b = 0; return RECV_ERROR;
      case RX_TIMEOUT:
        if (ms <= KEY_SLICE_MS) return RECV_ERROR;
        break;
      case RX_KEY: break;
      default: return RECV_FAILED;
    }
    drop_break_key();
    if (chk_ESC_Key()) return RECV_ESC;
  }
}

// One byte with no time limit: 0, POLLED_ERROR, RECV_ESC or POLLED_FAILED.
int recv_polled(unsigned char& b) {
  b = 0;
  for (;;) {
    drop_break_key();
    if (chk_ESC_Key()) return RECV_ESC;
    switch (line().receive(b, KEY_SLICE_MS)) {
      case RX_BYTE: return 0;
      case RX_ERROR: b = 0; return POLLED_ERROR;
      case RX_FAILED: return POLLED_FAILED;
      default: break;   // a key, or nothing yet: looked at above
    }
  }
}

char spinner_char() {
  static const char marks[4] = {'-', '\\', '|', '/'};
  spinner_pos = (spinner_pos + 1) & 3;
  return marks[spinner_pos];
}

void put_at(zScreenArea& box, int r, int c, const char* text) {
  box.rowcol(r, c);
  box.puts(text);
}

void put_cell(zScreenArea& box, int r, int c, unsigned char ch) {
  // Written as a cell: the area's output treats control codes as moves.
  zEQ.hidemouse();
  disp_pokew(box.top + r, box.left + c, (cell_t)(box.attr << 8 | ch));
  zEQ.showmouse();
}

void empty_bar(zScreenArea& box) {
  box.rowcol(PROGRESS_ROW, BAR_COL);
  for (int i = 0; i < CLONE_BLOCKS; ++i) box.putch(BAR_EMPTY);
}

void show_progress(zScreenArea& box, int addr) {
  int percent = clone_progress_percent(addr);
  if (percent < 0) return;
  box.rowcol(PROGRESS_ROW, PERCENT_COL);
  box.printf("%3d%%", percent);
  box.rowcol(PROGRESS_ROW, SPIN_COL);
  box.printf("(%c)", spinner_char());
}

// The error display of both directions; the caller then closes the box.
// The two status lines are cleared first, so that no tail of "Please wait"
// or of the instruction stays beside the message.
void report(zScreenArea& box, int col, const char* text) {
  chirp();
  box.normal();
  for (int r = MESSAGE_ROW; r <= MESSAGE_ROW + 1; ++r) {
    box.rowcol(r, 0);
    box.cleareol();
  }
  box.hilite();
  put_at(box, MESSAGE_ROW, col, text);
  wait();
}

// Over the transfer box: the port's own account of what is wrong.
void port_failed() {
  char text[SERIAL_MSG_SIZE + 32];
  std::snprintf(text, sizeof text, "%s\n\n   Press any key", line().message());
  chirp();
  // Below the box's title, so that it still says which transfer failed.
  int h = zNotice::howhigh(text);
  int w = zNotice::howwide();
  int col = w >= DISP_COLS ? 0 : (DISP_COLS - w) / 2;
  int row = 10;
  if (row + h > DISP_ROWS) row = DISP_ROWS - h < 0 ? 0 : DISP_ROWS - h;
  zNotice n(row, col, warning_atr, text, 0);
  n.wait();
}

// The first instruction box; 1 when the user went on with Space.
int ask_clone_mode() {
  unsigned int escaped = 0;
  zBox box(9, 16, 5, 47, menu3_atr, 1);
  for (int i = 0; i < 3; ++i) put_at(box, i, 1, clone_mode_lines[i]);
  waitSpcKey(&escaped);
  return !escaped;
}

void end_pause(zScreenArea& box, int ticks) {
  put_cell(box, PROGRESS_ROW, SPIN_COL + 1, END_MARK);
  zEQ.set_timer((unsigned long)ticks);
  wait();
  // A key may have ended the pause: the timer must not answer what follows.
  zEQ.flush(EV_TIMER);
}

// Steps of the upload inside its box.  1 when the image in buf is complete
// and may replace the current one.
int receive_image(unsigned char* buf) {
  zBox box(6, 20, 9, 38, upload_atr, 1);
  put_at(box, 1, 3, "U P L O A D    F U N C T I O N");
  if (!ask_clone_mode()) return 0;

  flush_input();
  box.hilite();
  put_at(box, 3, 10, "Press radio's PTT");
  put_at(box, 4, 10, "to start uploading");
  box.normal();

  const char* comm_error = "Communication Error";
  CloneBlocks blocks;
  bool first = true;
  for (;;) {
    unsigned char c = 0;
    unsigned sum = 0;
    // A frame start; anything else is skipped, for as long as it takes.
    for (;;) {
      int r = recv_timed(c);
      if (r == RECV_ESC) return 0;
      if (r == RECV_FAILED) {
        report(box, 10, comm_error);
        return 0;
      }
      if (r == RECV_BYTE && clone_is_start(c)) break;
    }
    if (first) empty_bar(box);
    first = false;
    box.hilite();
    sum += c;

    unsigned char head[3];
    for (int k = 0; k < 3; ++k) {
      int r = recv_polled(head[k]);
      if (r == RECV_ESC) return 0;
      if (r != 0) {
        report(box, 10, comm_error);
        return 0;
      }
      sum += head[k];
      if (k == 0) put_at(box, 3, 10, " Please wait      ");
      if (k == 1) put_at(box, 4, 10, "                  ");
    }
    const int b = head[2];
    box.normal();
    // Each block once, 0 to 7, and the last only when all others are in:
    // anything else would put bytes outside the image or leave holes in it.
    bool others_in = true;
    for (int k = 0; k < CLONE_BLOCKS - 1; ++k) others_in = others_in && blocks.has(k);
    if (b >= CLONE_BLOCKS || blocks.has(b) || (b == CLONE_BLOCKS - 1 && !others_in)) {
      report(box, 10, comm_error);
      return 0;
    }

    for (int i = b * CLONE_BLOCK_LEN; i < (b + 1) * CLONE_BLOCK_LEN; ++i) {
      unsigned char d;
      int r = recv_polled(d);
      if (r == RECV_ESC) return 0;
      if (r != 0) {
        report(box, 10, r == POLLED_FAILED ? comm_error : "     Timeout 2");
        return 0;
      }
      buf[i] = d;
      sum += d;
      show_progress(box, i);
    }
    put_cell(box, PROGRESS_ROW, BAR_COL + b, BAR_DONE);

    unsigned char check;
    int r = recv_polled(check);
    if (r == RECV_ESC) return 0;
    if (r != 0) {
      report(box, 10, r == POLLED_FAILED ? comm_error : "     Timeout 4");
      return 0;
    }
    if (check != (unsigned char)sum) {
      report(box, 10, "    BCC Error");
      return 0;
    }
    blocks.mark(b);
    pause_ms(ACK_PAUSE_MS);
    send_byte(CLONE_ACK);
    pause_ms(ACK_PAUSE_MS);
    if (b == CLONE_BLOCKS - 1) break;
  }

  end_pause(box, UPLOAD_END_TICKS);
  if (!data_edited) return 1;
  zDecision ask(10, 25, "Overwrite original data", warning_atr, 0);
  if (!ask.choice()) return 0;   // the edits stay, and still need saving
  data_edited = 0;
  return 1;
}

}  // namespace

void clone_set_line(CloneLine* l) { line_set = l; }

void upload() {
  PortHold hold;
  if (!init_port()) {
    zBox box(6, 20, 9, 38, upload_atr, 1);
    put_at(box, 1, 3, "U P L O A D    F U N C T I O N");
    port_failed();
    return;
  }
  unsigned char buf[CLONE_IMAGE_LEN] = {};
  if (!receive_image(buf)) return;
  line().close();

  std::memcpy(eeprom_data, buf, sizeof buf);
  extract(eeprom_data);
  std::snprintf(curr_file, sizeof curr_file, "%12s", "");
  channels.init_group();
  channels.title();
  channels.draw_page();
  zNotice done(8, 20, warning_atr, "Upload is completed", 0);
  done.wait();
}

void download() {
  PortHold hold;
  zBox box(6, 20, 10, 40, download_atr, 1);
  put_at(box, 1, 3, "D O W N L O A D   F U N C T I O N");
  if (!init_port()) {
    port_failed();
    return;
  }
  if (!ask_clone_mode()) return;
  {
    unsigned int escaped = 0;
    zBox mon(9, 26, 5, 25, menu3_atr, 1);
    put_at(mon, 0, 1, " Press radio's MON Key");
    put_at(mon, 1, 1, " to start Downloading.");
    put_at(mon, 2, 1, " Press [SPACE] Key.");
    waitSpcKey(&escaped);
    if (escaped) return;
  }
  box.hilite();
  put_at(box, 3, 10, " Please wait      ");
  put_at(box, 4, 10, "                  ");
  box.normal();
  empty_bar(box);

  format(eeprom_data);

  const char* comm_error = "   Communication Error  ";
  const char* no_response = " No response from radio ";
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    pause_ms(FRAME_PAUSE_MS);
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(eeprom_data, b, f);
    for (int k = 0; k < CLONE_HEADER_LEN; ++k)
      if (!send_byte(f[k])) {
        report(box, 5, comm_error);
        return;
      }
    for (int k = 0; k < CLONE_BLOCK_LEN; k += 2) {
      if (!send_byte(f[CLONE_HEADER_LEN + k])) {
        report(box, 5, comm_error);
        return;
      }
      if (!send_byte(f[CLONE_HEADER_LEN + k + 1])) {
        // A lead pulled out is no silent radio.
        report(box, 5, line().failed() ? comm_error : no_response);
        return;
      }
      show_progress(box, b * CLONE_BLOCK_LEN + k + 1);
    }
    spin_delay(60);
    send_byte(f[CLONE_CHECK_POS]);   // a lost check byte shows in the reply
    put_cell(box, PROGRESS_ROW, BAR_COL + b, BAR_DONE);
    pause_ms(REPLY_PAUSE_MS);

    bool accepted = false;
    for (int t = 0; t < REPLY_TRIES && !accepted; ++t) {
      unsigned char c;
      int r = recv_timed(c);
      if (r == RECV_ESC) return;
      if (r == RECV_FAILED) {
        report(box, 5, comm_error);
        return;
      }
      if (r != RECV_BYTE) continue;
      if (c == CLONE_ACK) accepted = true;
      if (c == CLONE_NACK) {
        char text[32];
        std::snprintf(text, sizeof text, " NACK ( %d ) ", c);
        report(box, 5, text);
        return;
      }
    }
    // Only a 0x06 accepts a block, however many other bytes came.
    if (!accepted) {
      report(box, 5, no_response);
      return;
    }
  }
  end_pause(box, DOWNLOAD_END_TICKS);
}
