// Upload and Download: the clone link with the radio, eight 261-byte
// frames each answered, shown in a transfer box with a progress bar.
#include "radio/clone.h"

#include <cstdio>
#include <cstring>

#include "files/backups.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/program_reset.h"
#include "radio/clone_engine.h"
#include "radio/clone_frame.h"
#include "radio/clone_text.h"
#include "model/setup_check.h"
#include "platform/shown_name.h"
#include "platform/sound.h"
#include "radio/setup_diff.h"
#include "toolkit/box.h"
#include "toolkit/list_box.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"
#include "platform/narrow.h"

namespace {

enum {
  UPLOAD_END_TICKS = 36,
  DOWNLOAD_END_TICKS = 54,
  BAR_COL = 10,
  SPIN_COL = 20,
  PERCENT_COL = 24,
  PROGRESS_ROW = 5,
  MESSAGE_ROW = 3,
  UPLOAD_MSG_COL = 10,
  DOWNLOAD_MSG_COL = 5
};

const unsigned char BAR_EMPTY = 0xB0, BAR_DONE = 0xB2, END_MARK = 0x02;

const char UPLOAD_TITLE[] = "U P L O A D    F U N C T I O N";
// The two status lines while frames go: the first says to wait, the
// second is cleared (eighteen cells each).
const char PLEASE_WAIT[] = " Please wait      ";
const char NO_STATUS[] = "                  ";

CloneLine* line_set = nullptr;

CloneLine& line() {
  static SerialCloneLine serial;
  return line_set ? *line_set : serial;
}

int spinner_pos = 0;

// What the radio last gave in this run: its own hardware values.
unsigned char radio_seen[CLONE_IMAGE_LEN];
bool radio_seen_set = false;

int init_port() { return line().open(com_port); }

// The port stays ours only for one transfer: another program may want the
// lead in between.
struct PortHold {
  ~PortHold() { line().close(); }
};

// Ctrl+Break leaves an empty key code in front of the keyboard buffer, which
// the key tests read as no key at all: any key typed after it, Esc too,
// would stay hidden for the rest of the transfer.
void drop_break_key() {
  while (kbd_count() > 0 && bioskey(1) == 0) bioskey(0);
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
  disp_pokew(box.top + r, box.left + c, static_cast<cell_t>(box.attr << 8 | ch));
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

// The transfer box as the engine's observer: the progress bar, the
// percentage and spinner, the status lines, and Esc from the keyboard.
class CloneScreen : public CloneObserver {
public:
  CloneScreen(zScreenArea& box, bool up) : box_(box), up_(up) {}

  void waiting_for_radio() override {
    box_.hilite();
    put_at(box_, 3, 10, "Press radio's PTT");
    put_at(box_, 4, 10, "to start uploading");
    box_.normal();
  }
  void frame_byte(int block, int pos) override {
    if (block < 0) {
      upload_header(pos);
      return;
    }
    if (pos == CLONE_HEADER_LEN - 1) box_.normal();
    if (pos >= CLONE_HEADER_LEN && pos < CLONE_CHECK_POS)
      show_progress(box_, block * CLONE_BLOCK_LEN + pos - CLONE_HEADER_LEN);
    // Upload: all 256 bytes in; download: the check byte sent.
    if (pos == (up_ ? CLONE_CHECK_POS - 1 : CLONE_CHECK_POS)) put_cell(box_, PROGRESS_ROW, BAR_COL + block, BAR_DONE);
  }
  bool stop_requested() override {
    drop_break_key();
    return chk_ESC_Key() != 0;
  }

private:
  // The upload's frame bytes 0 to 2, before the block number.
  void upload_header(int pos) {
    if (pos == 0) {
      if (first_) empty_bar(box_);
      first_ = false;
      box_.hilite();
    }
    if (pos == 1) put_at(box_, 3, 10, PLEASE_WAIT);
    if (pos == 2) put_at(box_, 4, 10, NO_STATUS);
  }

  zScreenArea& box_;
  bool up_;
  bool first_ = true;
};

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
  // Two lines at most, split at a line end.
  const char* nl = std::strchr(text, '\n');
  if (!nl) {
    put_at(box, MESSAGE_ROW, col, text);
  } else {
    char first[40];
    std::snprintf(first, sizeof first, "%.*s", static_cast<int>(nl - text), text);
    put_at(box, MESSAGE_ROW, col, first);
    put_at(box, MESSAGE_ROW + 1, col, nl + 1);
  }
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

// Opens the port for a read from the radio; when it cannot be opened, the
// upload box's title and the reason are shown and false answered.
bool open_port_for_upload() {
  if (init_port()) return true;
  zBox box(6, 20, 9, 38, upload_atr, 1);
  put_at(box, 1, 3, UPLOAD_TITLE);
  port_failed();
  return false;
}

// The first instruction box; 1 when the user went on with Space.
int ask_clone_mode() {
  unsigned int escaped = 0;
  zBox box(9, 16, 5, 47, menu3_atr, 1);
  for (int i = 0; i < 3; ++i) put_at(box, i, 1, clone_mode_lines[i]);
  waitSpcKey(&escaped);
  return !escaped;
}

// The download's second instruction box; 1 on Space.
int ask_monitor_key() {
  unsigned int escaped = 0;
  zBox mon(9, 26, 5, 25, menu3_atr, 1);
  put_at(mon, 0, 1, " Press radio's MON Key");
  put_at(mon, 1, 1, " to start Downloading.");
  put_at(mon, 2, 1, " Press [SPACE] Key.");
  waitSpcKey(&escaped);
  return !escaped;
}

void end_pause(zScreenArea& box, int ticks) {
  put_cell(box, PROGRESS_ROW, SPIN_COL + 1, END_MARK);
  zEQ.set_timer(static_cast<unsigned long>(ticks));
  wait();
  // A key may have ended the pause: the timer must not answer what follows.
  zEQ.flush(EV_TIMER);
}

int ask_overwrite();

// The radio's image into buf, inside the upload's box.  1 when all eight
// blocks came and were checked (and, when asked, the user let them replace
// unsaved edits: the question comes over the box).
int read_radio(unsigned char* buf, bool replacing = false) {
  zBox box(6, 20, 9, 38, upload_atr, 1);
  put_at(box, 1, 3, UPLOAD_TITLE);
  if (!ask_clone_mode()) return 0;

  CloneScreen screen(box, true);
  CloneResult r = clone_upload(line(), screen, buf);
  if (r.status != CLONE_DONE) {
    if (const char* text = clone_upload_text(r)) report(box, UPLOAD_MSG_COL, text);
    return 0;
  }
  std::memcpy(radio_seen, buf, sizeof radio_seen);
  radio_seen_set = true;
  end_pause(box, UPLOAD_END_TICKS);
  return replacing ? ask_overwrite() : 1;
}

// 1 when an upload may replace the set-up.
int ask_overwrite() {
  if (!data_edited) return 1;
  zDecision ask(10, 25, "Overwrite original data", warning_atr, 0);
  if (!ask.choice()) return 0;  // the edits stay, and still need saving
  // The edited set-up is in no file and no radio: keep it before it goes.
  unsigned char edited[CLONE_IMAGE_LEN];
  setup.encode(edited);
  backup_image(BACKUP_REPLACED, edited);
  data_edited = 0;
  return 1;
}

// A yes-or-no question in the middle of the screen.
int ask_centred(int row, const char* text) {
  const char* nl = std::strchr(text, '\n');
  const int first = nl ? static_cast<int>(nl - text) : narrow<int>(std::strlen(text));
  const int second = nl ? narrow<int>(std::strlen(nl + 1)) : 0;
  const int w = (first > second ? first : second) + 4;
  zDecision ask(row, w >= DISP_COLS ? 0 : (DISP_COLS - w) / 2, text, warning_atr, 1);
  return ask.choice();
}

// "Program the radio with <file>?"; a set-up read from the radio has no
// file name.
int ask_program() {
  char name[CURR_FILE_SIZE];
  shown_name(curr_file, name, sizeof name);
  const char* n = name + std::strspn(name, " ");
  char text[120];
  const int room = DISP_COLS - 4 - 24;
  const int len = narrow<int>(std::strlen(n));
  if (!*n)
    std::snprintf(text, sizeof text, "Program the radio with %s?", "the set-up read from it");
  else if (len > room)
    std::snprintf(text, sizeof text, "Program the radio with ...%s?", n + len - (room - 3));
  else
    std::snprintf(text, sizeof text, "Program the radio with %s?", n);
  return ask_centred(10, text);
}

// This radio's hardware values: from its last read in this run, else from
// the newest read backup.  false when neither is there.
bool radio_hardware(unsigned char* radio) {
  if (radio_seen_set) {
    std::memcpy(radio, radio_seen, CLONE_IMAGE_LEN);
    return true;
  }
  char path[PATH_MAX];
  return backup_newest(BACKUP_READ, path, sizeof path) == BACKUP_OK && data_read(path, radio) == DATA_OK;
}

// Before a download: what the check finds, the radio's own hardware
// values when the set-up's differ, and the question.  1 to send sent.
int confirm_download(const unsigned char* loaded, unsigned char* sent) {
  const std::vector<SetupProblem> problems = setup_check(loaded, sent);
  if (!problems.empty()) {
    std::vector<std::string> lines;
    for (const SetupProblem& p : problems) lines.push_back(p.text);
    chirp();
    list_box(" This set-up is not fit for a radio ", lines, warning_atr);
  }
  unsigned char radio[CLONE_IMAGE_LEN];
  if (radio_hardware(radio) && !setup_same_hardware(sent, radio)) {
    list_box(" Hardware values other than this radio's ", setup_hardware_changes(sent, radio), warning_atr);
    if (ask_centred(10, "Send this radio's own\nhardware values instead?")) setup_take_hardware(sent, radio);
  }
  return ask_program();
}

// After a download: the radio read back and held against what was sent.
void verify(const unsigned char* sent) {
  if (!ask_centred(10, "Read the radio back\nto verify it?")) return;
  unsigned char got[CLONE_IMAGE_LEN] = {};
  {
    PortHold hold;
    if (!open_port_for_upload()) return;
    if (!read_radio(got)) return;
  }
  if (std::memcmp(got, sent, sizeof got) == 0) {
    zNotice ok(8, 20, warning_atr, "Verified: the radio holds\nthe 2048 bytes sent", 0);
    ok.wait();
    return;
  }
  int n = 0;
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) n += got[i] != sent[i];
  std::vector<std::string> lines = setup_field_changes(sent, got);
  char head[80];
  std::snprintf(head, sizeof head, "%d byte%s other than sent (sent -> held):", n, n == 1 ? "" : "s");
  lines.insert(lines.begin(), head);
  chirp();
  list_box(" The radio holds other data ", lines, warning_atr);
}

void run_upload() {
  PortHold hold;
  if (!open_port_for_upload()) return;
  unsigned char buf[CLONE_IMAGE_LEN] = {};
  if (!read_radio(buf, true)) return;
  line().close();

  // An upload names no file: twelve blanks.
  setup.replace(buf, "            ");
  zNotice done(8, 20, warning_atr, "Upload is completed", 0);
  done.wait();
}

// The download inside its box; 1 when the radio took all eight blocks.
int send_image(const unsigned char* sent) {
  PortHold hold;
  zBox box(6, 20, 10, 40, download_atr, 1);
  put_at(box, 1, 3, "D O W N L O A D   F U N C T I O N");
  if (!init_port()) {
    port_failed();
    return 0;
  }
  if (!ask_clone_mode() || !ask_monitor_key()) return 0;
  box.hilite();
  put_at(box, 3, 10, PLEASE_WAIT);
  put_at(box, 4, 10, NO_STATUS);
  box.normal();
  empty_bar(box);

  setup.encode_image();  // the image carries the objects, as after every download
  CloneScreen screen(box, false);
  CloneResult r = clone_download(line(), screen, sent);
  char nack[32];
  if (r.status != CLONE_DONE) {
    if (const char* text = clone_download_text(r, nack, sizeof nack)) report(box, DOWNLOAD_MSG_COL, text);
    return 0;
  }
  // The radio now holds the set-up: nothing of it is unsaved.
  setup.sent();
  end_pause(box, DOWNLOAD_END_TICKS);
  return 1;
}

void run_download() {
  // The set-up as it came and as it goes; the hardware values may be the
  // radio's own.
  unsigned char loaded[CLONE_IMAGE_LEN], sent[CLONE_IMAGE_LEN];
  std::memcpy(loaded, setup.image, sizeof loaded);
  setup.encode(sent);
  // A set-up that came from no file and no radio (the start with no data
  // file) has no image of its own to judge: only what would be sent.
  bool any = false;
  for (unsigned char b : loaded) any = any || b != 0;
  if (!confirm_download(any ? loaded : sent, sent)) return;
  if (send_image(sent)) verify(sent);
}

// Compare: the radio read into a scratch copy, and what a download of the
// set-up on the screen would change in it.  The set-up is not touched.
void run_compare() {
  unsigned char sent[CLONE_IMAGE_LEN];
  setup.encode(sent);
  PortHold hold;
  if (!open_port_for_upload()) return;
  unsigned char radio[CLONE_IMAGE_LEN] = {};
  if (!read_radio(radio)) return;
  line().close();
  std::vector<std::string> lines = setup_field_changes(radio, sent);
  if (lines.empty()) {
    zNotice same(8, 20, warning_atr, "The radio holds this set-up:\na download would change nothing", 0);
    same.wait();
    return;
  }
  lines.insert(lines.begin(), "What a download would change (radio -> set-up):");
  list_box(" Compare with the radio ", lines, warning_atr);
}

}  // namespace

void clone_set_line(CloneLine* l) { line_set = l; }

// A backup that failed is told once the transfer's boxes are gone.
void upload() {
  run_upload();
  backup_failure_notice();
}

void download() {
  run_download();
  backup_failure_notice();
}

void compare() {
  run_compare();
  backup_failure_notice();
}

namespace {
const ProgramReset registered(RESET_UI, "clone", [] {
  line_set = nullptr;
  spinner_pos = 0;
  radio_seen_set = false;
});
}  // namespace
