/*
 * Lets the user walk the directory tree on a text screen and pick or type a file name. select()
 * takes events from the queue and hands them to process_event(), which tries the buttons and the
 * scroll bar first, then the mouse areas, then the keys, until one answers accept or cancel. A
 * change of directory or pattern ends in init(), which scans into a new Directory and redraws the
 * dialog from it. The entry under the highlight is top + hl_line, while the name field holds the
 * text that select() will answer. Both text fields edit through LineField, whose positions are
 * byte offsets into UTF-8 text.
 */
#include "files/fselect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fileio.h"
#include "platform/keycodes.h"
#include "platform/shown_name.h"
#include "platform/sound.h"
#include "platform/trim.h"
#include "toolkit/button.h"
#include "toolkit/eq.h"
#include "toolkit/line_buffer.h"
#include "toolkit/notice.h"
#include "toolkit/screen.h"
#include "toolkit/scroll.h"
#include "toolkit/waits.h"
#include "platform/program_reset.h"
#include "platform/narrow.h"

namespace {

const char* const month_str[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

enum : unsigned char { CH_DIR = 0xFE, CH_EMPTY = 0xFA, CH_CUT = 0xAF, CH_MORE_LEFT = 0x11, CH_MORE_RIGHT = 0x10 };

// Layout inside the dialog.
enum {
  // Rows and columns count from the dialog's top left corner; put_cell adds row0 and col0, while
  // direct calls to the disp_ functions must add them themselves.
  DLG_HEIGHT = 15,
  DLG_WIDTH = 44,
  PATH_ROW = 2,
  PATH_COL = 4,
  PATH_WIDTH = 35,
  LIST_ROW = 5,
  LIST_COL = 4,
  LIST_NAME = 12,
  LIST_HIGHLIGHT = 13,
  NAME_ROW = 5,
  NAME_COL = 27,
  NAME_WIDTH = 12,
  VALUE_COL = 31,
  TIME_ROW = 7,
  DATE_ROW = 8,
  DOUBLE_CLICK_CS = 25,
};

// Bounded copy that may cut the text.
void copy_str(char* dst, size_t size, const char* src) {
  // size must be at least 1: with 0, size - 1 would wrap to a huge limit.
  size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

bool has_wildcard(const char* s) { return strchr(s, '*') || strchr(s, '?'); }

// File names may hold any byte but '/' and NUL; control bytes would move
// the output, so they show as '?'.
unsigned char shown_char(char c) {
  // Through unsigned char, bytes from 0x80 up stay large and pass unchanged; a signed char would
  // make them negative and so smaller than 0x20.
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F ? '?' : u;
}

// Keeps the first `limit` names in byte order, so that a directory with
// more entries than the list holds shows the same ones every time.
struct ScanCtx {
  bool dirs;  // this pass takes directories only
  size_t limit;
  std::vector<FileEntry> best;  // a heap, greatest name on top
};

bool name_less(const FileEntry& a, const FileEntry& b) { return Directory::compare(a, b) < 0; }

// Scan callback that keeps the smallest names without storing the whole directory. While there is
// room each entry is pushed; after that a new one gets in only by driving out the greatest. With
// limit 2 and the names b, d, a, c: b and d fill the heap, a replaces d, and c is dropped because
// it is not less than b.
int keep_entry(const DirEntry& e, void* p) {
  ScanCtx* ctx = static_cast<ScanCtx*>(p);
  bool is_dir = (e.attrib & FA_DIREC) != 0;
  // A limit of 0 has to stop here, as h.front() below would read an empty vector.
  if (ctx->dirs != is_dir || ctx->limit == 0) return 0;
  // "." leads nowhere new, but ".." is let through as the list's way up.
  if (is_dir && strcmp(e.name, ".") == 0) return 0;
  // A name the name field cannot hold could not be opened by it either.
  if (strlen(e.name) > FSEL_NAME_MAX) return 0;
  FileEntry f;
  f.attrib = e.attrib;
  f.time = e.time;
  f.date = e.date;
  f.size = e.size;
  copy_str(f.name, sizeof f.name, e.name);
  auto& h = ctx->best;
  if (h.size() < ctx->limit) {
    h.push_back(f);
    std::push_heap(h.begin(), h.end(), name_less);
  } else if (name_less(f, h.front())) {
    // pop_heap moves the greatest name to the back, where it is overwritten; push_heap then
    // restores the order that front() relies on.
    std::pop_heap(h.begin(), h.end(), name_less);
    h.back() = f;
    std::push_heap(h.begin(), h.end(), name_less);
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- Directory

Directory::Directory(const char* pattern, int attributes) {
  // The directory pass may fill the whole list. The file pass gets what is left: 12 directories,
  // ".." included, leave room for 88 files, and 100 leave none.
  ScanCtx ctx{true, FSEL_ENTRIES, {}};
  dir_scan("*.*", FA_DIREC, keep_entry, &ctx);
  for (int pass = 0; pass < 2; pass++) {
    // sort_heap needs the heap keep_entry maintains and turns it into ascending order. The two
    // passes are sorted apart, which keeps directories ahead of files.
    std::sort_heap(ctx.best.begin(), ctx.best.end(), name_less);
    for (const FileEntry& f : ctx.best) entry[count++] = f;
    if (pass == 1) break;
    ctx = ScanCtx{false, static_cast<size_t>(FSEL_ENTRIES - count), {}};
    dir_scan(pattern, attributes, keep_entry, &ctx);
    // The rescues of the files listed come beside them (radio.k71,
    // radio.k71.20270102T154500.save).
    const size_t n = strlen(pattern);
    // For "*.k71" this adds "*.k71.*.save" and "*.k71.save". A pattern that already ends in
    // ".save" asks for the rescues themselves and gets no more; the test n < 5 keeps pattern + n -
    // 5 inside the string. These scans feed the same heap, so rescues compete for the same room
    // and sort in among the files.
    if (n > 0 && !strchr(pattern, '/') && (n < 5 || strcmp(pattern + n - 5, ".save") != 0)) {
      char rescues[FSEL_NAME_MAX + 16];
      snprintf(rescues, sizeof rescues, "%s.*.save", pattern);
      dir_scan(rescues, attributes, keep_entry, &ctx);
      snprintf(rescues, sizeof rescues, "%s.save", pattern);
      dir_scan(rescues, attributes, keep_entry, &ctx);
    }
  }
}

// Plain byte order, so capitals come before small letters: "Z" sorts ahead of "a".
int Directory::compare(const FileEntry& a, const FileEntry& b) { return strcmp(a.name, b.name); }

// ---------------------------------------------------------------- LineField

LineField::LineField(int max_len, int w)
    : max_length(static_cast<int16_t>(std::min<int>(max_len, CAPACITY))), width(static_cast<int16_t>(w)) {}

// Text beyond max_length bytes is cut. The window starts at 0 and follow() then moves it right
// until the end of the text, where the cursor is, can be seen.
void LineField::set(const char* s) {
  size_t n = strnlen(s, static_cast<size_t>(max_length));
  memcpy(text, s, n);
  text[n] = '\0';
  cursor = length();
  offset = 0;
  follow();
}

int LineField::length() const { return narrow<int>(strlen(text)); }

namespace {
// The text is UTF-8; the window counts characters.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Steps over a lead byte and its continuation bytes, stopping at len: from the start of a two-byte
// character at 0 it answers 2.
int next_char(const char* t, int i, int len) {
  if (i >= len) return len;
  ++i;
  while (i < len && continuation(t[i])) ++i;
  return i;
}
int prev_char(const char* t, int i) {
  if (i <= 0) return 0;
  --i;
  while (i > 0 && continuation(t[i])) --i;
  return i;
}
// Counts the bytes that begin a character, so from should itself be the start of one.
int chars_between(const char* t, int from, int to) {
  int n = 0;
  for (int i = from; i < to; ++i) n += !continuation(t[i]);
  return n;
}
}  // namespace

// Restores the window's rules after a change of text or cursor: cursor lies within the text,
// offset is not beyond it, and both stand at the start of a character. With width 12 and 20
// one-byte characters, a cursor at the end gives offset 8 and stands in the cell just past the
// window. A cursor at 12 with offset 0 has text after it, so offset becomes 1 and the character
// under the cursor shows in the last cell.
void LineField::follow() {
  int len = length();
  if (cursor > len) cursor = static_cast<int16_t>(len);
  if (cursor < 0) cursor = 0;
  while (cursor > 0 && continuation(text[cursor])) --cursor;
  while (offset > 0 && continuation(text[offset])) --offset;
  // No blank room at the end while text lies left of the window.
  while (offset > 0 && chars_between(text, prev_char(text, offset), len) <= width) offset = prev_char(text, offset);
  if (cursor < offset) offset = cursor;
  while (chars_between(text, offset, cursor) > width) offset = static_cast<int16_t>(next_char(text, offset, len));
  if (chars_between(text, offset, cursor) == width && cursor < len) offset = next_char(text, offset, len);
}

// The column counts characters from the left edge of the window, not from the start of the text;
// one past the end puts the cursor at the end.
void LineField::place(int column) {
  int len = length(), k = offset;
  for (int i = 0; i < column && k < len; ++i) k = next_char(text, k, len);
  cursor = k;
  follow();
}

// The LineBuffer lives for one key only, so cursor and insert mode are carried into it and back
// out. A refused key returns before that and leaves both as they were.
int LineField::key(int code, int path_keys) {
  LineBuffer line(text, max_length, insert, path_keys ? LineBuffer::PATH : LineBuffer::PLAIN);
  line.utf8 = true;
  line.cursor = cursor;
  // Enter, Up, Down and Esc are the dialog's.
  if (line.key(code) == LineBuffer::REFUSED) return 0;
  cursor = line.cursor;
  insert = line.insert;
  follow();
  return 1;
}

int LineField::draw(int row, int col, int attr, int marks) {
  follow();
  int len = length();
  // Each character as the status field shows a name.
  int k = offset;
  // k moves on one character a cell. Where it stops also decides the right mark: if it is still
  // short of len, text lies beyond the window.
  for (int i = 0; i < width; i++) {
    unsigned char ch = ' ';
    if (k < len) {
      int e = next_char(text, k, len);
      char one[8], shown[4];
      std::snprintf(one, sizeof one, "%.*s", e - k, text + k);
      if (shown_name(one, shown, sizeof shown) > 0) ch = static_cast<unsigned char>(shown[0]);
      k = e;
    }
    disp_pokew(row, col + i, static_cast<cell_t>((attr << 8) | ch));
  }
  if (marks) {
    // The mark cells belong to the box around the field, so their colour byte is kept and only the
    // character changes.
    cell_t keep_l = disp_peekw(row, col - 1) & 0xFF00;
    cell_t keep_r = disp_peekw(row, col + width) & 0xFF00;
    disp_pokew(row, col - 1, static_cast<cell_t>(keep_l | (offset > 0 ? int{CH_MORE_LEFT} : ' ')));
    disp_pokew(row, col + width, static_cast<cell_t>(keep_r | (k < len ? int{CH_MORE_RIGHT} : ' ')));
  }
  return col + chars_between(text, offset, cursor);
}

// ---------------------------------------------------------------- Path

Path::Path(int max_len, int w, int ins, const unsigned char* c)
    : max_length(static_cast<int16_t>(max_len)), width(static_cast<int16_t>(w)), colours(c), edit_line(max_len, w) {
  edit_line.insert = static_cast<int16_t>(ins ? 1 : 0);
}

void Path::set(const char* current) {
  snprintf(path, sizeof path, "%s", current);
  gen_path();
}

// Makes the shortened form in shown; path itself stays whole for editing. At width 35, room is 34
// and the tail at most 29, so any path that gets past the first test has from at 6 or more.
void Path::gen_path() {
  // Shortened as shown, one character a cell.
  char seen[sizeof path];
  shown_name(path, seen, sizeof seen);
  int len = narrow<int>(strlen(seen));
  int room = width - 1;  // one column stays free, as for the cursor
  if (len <= room) {
    copy_str(shown, sizeof shown, seen);
    return;
  }
  // Beginning up to the first separator, "...", then the end, starting at
  // a separator where one lies in reach so the last directories show whole.
  const char* first = strchr(seen, '/');
  int head = first ? static_cast<int>(first - seen) + 1 : 0;
  int tail_len = room - 5;  // 29 for the usual width
  int from = len - tail_len;
  const char* sep = strchr(seen + from, '/');
  const char* tail = sep ? sep : seen + from;
  // An absolute path has a head of 1, and 1 + 3 + 29 = 33 fits in 34. A longer beginning, such as
  // 3 with a full tail, makes 35 and is dropped, leaving "..." and the tail.
  if (head + 3 + narrow<int>(strlen(tail)) > room) head = 0;
  memcpy(shown, seen, static_cast<size_t>(head));
  memcpy(shown + head, "...", 3);
  copy_str(shown + head + 3, sizeof shown - static_cast<size_t>(head) - 3, tail);
}

void Path::begin_edit() {
  // A directory the editor cannot hold starts the edit empty rather than
  // cut, so that Enter never goes somewhere else.
  if (narrow<int>(strlen(path)) <= edit_line.max_length)
    edit_line.set(path);
  else
    edit_line.set("");
}

// An active field draws the edited copy, an inactive one the shortened directory. Text typed but
// not entered thus vanishes from the screen when the field is left.
void Path::disp(int row, int col, int active) {
  int normal = colours[1];
  int act = colours[4];
  if (active) {
    int c = edit_line.draw(row, col, act, 1);
    disp_move(row, c);
    disp_flush();
    disp_showcursor();
    return;
  }
  for (int i = 0; i < width; i++) {
    int len = narrow<int>(strlen(shown));
    unsigned char ch = i < len ? shown_char(shown[i]) : ' ';
    disp_pokew(row, col + i, static_cast<cell_t>((normal << 8) | ch));
  }
  // Blanks the marks that edit_line.draw may have left on either side while the field was active.
  disp_pokew(row, col - 1, static_cast<cell_t>((disp_peekw(row, col - 1) & 0xFF00) | ' '));
  disp_pokew(row, col + width, static_cast<cell_t>((disp_peekw(row, col + width) & 0xFF00) | ' '));
}

// A click passes a column and no key, a key press passes -1 and its code. The field is redrawn
// even after a refused key.
int Path::edit(int row, int col, int position, int key) {
  if (position >= 0) edit_line.place(position);
  int r = 1;
  if (key && !edit_line.key(key, 1)) {
    sound_beep(1000);
    r = 0;
  }
  disp(row, col, 1);
  return r;
}

// ---------------------------------------------------------------- FileSelect

long FileSelect::last_release_cs = LONG_MIN / 2;

// pat is kept as a pointer and written to later, so the caller's buffer must outlive the dialog.
// When a part cannot be made, status becomes 8 and construction still goes on; select() and
// start_on() then return at once.
FileSelect::FileSelect(int row, int col, const unsigned char* c, const unsigned char* nc, int m, char* pat, int attr)
    : row0(static_cast<int16_t>(row)),
      col0(static_cast<int16_t>(col)),
      colours(c),
      notice_colours(nc),
      mode(static_cast<int16_t>(m)),
      pattern(pat),
      attributes(static_cast<int16_t>(attr)),
      name(FSEL_NAME_MAX, NAME_WIDTH),
      path_line(LineField::CAPACITY, PATH_WIDTH, 1, c) {
  frame.reset(new (std::nothrow) zScreenArea(row, col, DLG_HEIGHT, DLG_WIDTH, colours, 1, 0));
  if (!frame || frame->status) {
    if (frame) frame->status = 0;
    status = 8;
  }
  draw_frame();
  zScrollSpec bar{static_cast<int16_t>(row + LIST_ROW), static_cast<int16_t>(col + 18), FSEL_LINES, colours};
  vsb.reset(new (std::nothrow) zScrollbar(bar, 1, 0));
  ok_button.reset(new (std::nothrow) zButton(row + 11, col + 22, "OK", colours, 0, 0, 0));
  cancel_button.reset(new (std::nothrow) zButton(row + 11, col + 31, "Cancel", colours, 0, 0, 0));
  if (!vsb || vsb->status || !ok_button || ok_button->status || !cancel_button || cancel_button->status) status = 8;
  init();
  change_active(LIST);
}

// The cursor is switched on last because the dialog hides it whenever the list is the active
// field.
FileSelect::~FileSelect() {
  vsb.reset();
  cancel_button.reset();
  ok_button.reset();
  frame.reset();
  disp_showcursor();
}

// The colour table is read at 1 to 4, so it needs at least five entries.
int FileSelect::attr_normal() const { return colours[1]; }
int FileSelect::attr_high() const { return colours[2]; }
int FileSelect::attr_empty() const { return colours[3]; }
int FileSelect::attr_active() const { return colours[4]; }

void FileSelect::put_cell(int r, int c, int attr, unsigned char ch) {
  disp_pokew(row0 + r, col0 + c, static_cast<cell_t>((attr << 8) | ch));
}

void FileSelect::put(int r, int c, int attr, const char* s) {
  for (; *s; s++) put_cell(r, c++, attr, shown_char(*s));
}

void FileSelect::draw_frame() {
  disp_box(0, attr_normal(), row0, col0, row0 + DLG_HEIGHT - 1, col0 + DLG_WIDTH - 2);
  put(TIME_ROW, 26, attr_normal(), "Time");
  put(DATE_ROW, 26, attr_normal(), "Date");
}

// The active field's box and title take the active colour. The letters P, N and F have it at all
// times, as Alt with that letter goes to the field.
void FileSelect::draw_boxes() {
  int n = attr_normal(), a = attr_active();
  int pa = active == PATH ? a : n;
  disp_box(1, pa, row0 + 1, col0 + 2, row0 + 3, col0 + 40);
  put(1, 5, pa, "<Path>");
  put_cell(1, 6, a, 'P');

  int na = active == NAME ? a : n;
  disp_box(1, na, row0 + 4, col0 + 25, row0 + 6, col0 + 40);
  put(4, 29, na, "<Name>");
  put_cell(4, 30, a, 'N');

  // The scroll bar lies on the list box's right side: keep its cells.
  int la = active == LIST ? a : n;
  cell_t bar[FSEL_LINES];
  for (int i = 0; i < FSEL_LINES; i++) bar[i] = disp_peekw(row0 + LIST_ROW + i, col0 + 18);
  disp_box(0, la, row0 + 4, col0 + 2, row0 + 13, col0 + 18);
  for (int i = 0; i < FSEL_LINES; i++) disp_pokew(row0 + LIST_ROW + i, col0 + 18, bar[i]);
  put(4, 5, la, "<Files -   >");
  put_cell(4, 6, a, 'F');
  // This cell also works as a button: process_event() goes to ".." when it is clicked.
  put_cell(4, 2, la, CH_DIR);
  disp_nr_files();
}

// Brings the dialog in line with the current directory and pattern, dropping the old list,
// highlight and chosen name. It must run after either changes, since the Directory does not update
// itself.
void FileSelect::init() {
  char cwd[sizeof path_line.path];
  if (!dir_current(cwd, sizeof cwd)) snprintf(cwd, sizeof cwd, "?");
  path_line.set(cwd);
  if (active == PATH) path_line.begin_edit();
  // Without room for the list the dialog shows none.
  dir.reset(new (std::nothrow) Directory(pattern, attributes));
  top = 0;
  hl_line = 0;
  name.set(pattern);
  // A zero date makes disp_name() leave time and date blank until an entry is selected.
  current = FileEntry{};
  copy_str(current.name, sizeof current.name, name.text);
  draw_boxes();
  path_line.disp(row0 + PATH_ROW, col0 + PATH_COL, active == PATH);
  disp_name();
  disp_files();
  disp_nr_files();
  update_vsb();
  place_cursor();
}

// init() runs after a failure too, which puts the unchanged directory back in the path field. It
// also replaces the Directory, so references to its entries are dead after this call.
void FileSelect::change_dir(const char* p) {
  // A path is a path here: no drive letters to make current first.
  if (p[0] == '\0' || !dir_change(p)) chirp();
  init();
}

void FileSelect::change_active(int field) {
  int was = active;
  active = field;
  // The edit copy is loaded only on entering the field, so Alt+P pressed again inside it keeps
  // what was typed.
  if (field == PATH && was != PATH) path_line.begin_edit();
  draw_boxes();
  path_line.disp(row0 + PATH_ROW, col0 + PATH_COL, active == PATH);
  disp_name();
  place_cursor();
}

void FileSelect::place_cursor() {
  if (active == LIST) {
    disp_hidecursor();
    return;
  }
  int r, c;
  if (active == PATH) {
    r = row0 + PATH_ROW;
    c = col0 + PATH_COL + path_line.edit_line.cursor - path_line.edit_line.offset;
  } else {
    r = row0 + NAME_ROW;
    c = col0 + NAME_COL + name.cursor - name.offset;
  }
  disp_move(r, c);
  disp_flush();
  disp_showcursor();
}

void FileSelect::disp_name() {
  name.draw(row0 + NAME_ROW, col0 + NAME_COL, active == NAME ? attr_active() : attr_normal(), 1);
  // The blanks are as wide as the formatted values, 8 and 9 characters, so they wipe out an
  // earlier file's time and date.
  char t[16] = "        ", d[16] = "         ";
  // A real file always has a date (the day is never 0), even one stamped
  // at midnight, whose time word is 0.
  if (!has_wildcard(name.text) && current.date != 0) {
    // The hour is in the top five bits, the minute in the next six: 32064 gives 15 and 42, shown
    // as " 3:42 pm".
    int hour = current.time / 2048;
    int minute = (current.time / 32) % 64;
    const char* half = "am";
    if (hour >= 13 && hour <= 23) {
      hour -= 12;
      half = "pm";
    }
    snprintf(t, sizeof t, "%2d:%02d %s", hour, minute, half);
    // Day, month and years since 1980 are packed from the low bits up: 24098 gives day 2, month 1
    // and 47 years, and (47 + 80) % 100 shows as 27.
    int day = current.date % 32;
    int month = (current.date / 32) % 16;
    int year = (current.date / 512 + 80) % 100;
    snprintf(d, sizeof d, "%2d %s %02d", day, month >= 1 && month <= 12 ? month_str[month - 1] : "???", year);
  }
  put(TIME_ROW, VALUE_COL, attr_normal(), t);
  put(DATE_ROW, VALUE_COL, attr_normal(), d);
}

// index is a line of the window, k the list entry on it. The line is drawn in normal colours,
// which is why disp_files() puts the highlight back afterwards.
void FileSelect::disp_file(int index) {
  int r = LIST_ROW + index;
  int k = top + index;
  if (k >= entries()) {
    put_cell(r, LIST_COL, attr_empty(), ' ');
    for (int i = 0; i < LIST_NAME; i++) put_cell(r, LIST_COL + 1 + i, attr_empty(), CH_EMPTY);
    put_cell(r, LIST_COL + 1 + LIST_NAME, attr_empty(), ' ');
    return;
  }
  const FileEntry& e = dir->entry[k];
  put_cell(r, LIST_COL, attr_normal(), (e.attrib & FA_DIREC) ? int{CH_DIR} : ' ');
  // As the status field shows names: one cell a character.
  char shown[FSEL_NAME_MAX + 1];
  int len = static_cast<int>(shown_name(e.name, shown, sizeof shown));
  for (int i = 0; i < LIST_NAME; i++) {
    unsigned char ch = ' ';
    if (i < len) ch = static_cast<unsigned char>(shown[i]);
    // A longer name is cut, with a mark in its last shown place.
    if (i == LIST_NAME - 1 && len > LIST_NAME) ch = CH_CUT;
    put_cell(r, LIST_COL + 1 + i, attr_normal(), ch);
  }
  put_cell(r, LIST_COL + 1 + LIST_NAME, attr_normal(), ' ');
}

void FileSelect::disp_files() {
  for (int i = 0; i < FSEL_LINES; i++) disp_file(i);
  if (top + hl_line < entries()) modify(hl_line, 1);
}

void FileSelect::disp_nr_files() {
  char s[16];
  snprintf(s, sizeof s, "-%3d", entries());
  put(4, 12, active == LIST ? attr_active() : attr_normal(), s);
}

// Recolours a line by reading its characters back from the screen, so the line must have been
// drawn already. Lines without an entry are left alone.
void FileSelect::modify(int line, int on) {
  if (line < 0 || line >= FSEL_LINES || top + line >= entries()) return;
  int a = on ? attr_high() : attr_normal();
  for (int i = 0; i < LIST_HIGHLIGHT; i++) {
    int r = row0 + LIST_ROW + line, c = col0 + LIST_COL + i;
    disp_pokew(r, c, static_cast<cell_t>((a << 8) | (disp_peekw(r, c) & 0xFF)));
  }
}

// Does not check the ends of the list; callers test top first. hl_line stays, so the highlight
// passes to the neighbouring entry.
void FileSelect::scroll(int direction) {
  top = top + (direction > 0 ? 1 : -1);
  disp_files();
  update_vsb();
}

void FileSelect::set_top(int t) {
  int most = std::max(0, entries() - FSEL_LINES);
  top = std::clamp(t, 0, most);
  // The highlight stays on a line that holds an entry.
  if (top + hl_line >= entries()) hl_line = static_cast<int16_t>(std::max(0, entries() - top - 1));
  disp_files();
  update_vsb();
}

void FileSelect::update_vsb() {
  if (!vsb) return;
  int n = entries();
  // With 20 entries, top 6 gives 6 * 100 / 12 = 50. A list that fits the window stays at 0, which
  // also avoids dividing by zero at exactly 8 entries.
  vsb->set(n > FSEL_LINES ? top * 100 / (n - FSEL_LINES) : 0);
}

// index must be below entries(). The entry is copied into current, so it does not depend on the
// Directory staying alive.
void FileSelect::select_entry(int index) {
  current = dir->entry[index];
  name.set(current.name);
  disp_name();
}

void FileSelect::start_on(const char* file) {
  if (status || !file || !file[0] || strlen(file) > FSEL_NAME_MAX) return;
  for (int k = 0; k < entries(); ++k) {
    const FileEntry& e = dir->entry[k];
    if ((e.attrib & FA_DIREC) || strcmp(e.name, file) != 0) continue;
    modify(hl_line, 0);
    hl_line = static_cast<int16_t>(std::min<int>(k, FSEL_LINES - 1));
    set_top(k - hl_line);
    select_entry(k);
    place_cursor();
    return;
  }
  name.set(file);
  copy_str(current.name, sizeof current.name, name.text);
  change_active(NAME);
  disp_name();
  place_cursor();
}

// Enter acts by field: a path changes directory, a listed directory is entered, and a listed file
// first fills the name field and then goes through the same checks as a typed name. Answers as
// process_event() does: 1 accept, -1 cancel, 0 go on.
int FileSelect::enter() {
  if (active == PATH) {
    char typed[sizeof path_line.edit_line.text];
    snprintf(typed, sizeof typed, "%s", path_line.typed());
    trim_end(typed);
    change_dir(typed);
    return 0;
  }
  if (active == LIST) {
    int k = top + hl_line;
    if (k >= entries()) return 0;
    const FileEntry& e = dir->entry[k];
    if (e.attrib & FA_DIREC) {
      char target[sizeof e.name];
      snprintf(target, sizeof target, "%s", e.name);
      change_dir(target);
      return 0;
    }
    select_entry(k);
  }
  trim_end(name.text);
  // Trimming may leave the cursor past the new end, which follow() corrects.
  name.follow();
  if (has_wildcard(name.text)) {
    // A new pattern: it must stay in this directory, as the names do.
    if (strchr(name.text, '/')) {
      chirp();
      return 0;
    }
    // Written into the caller's buffer, from which init() reads it for the new scan.
    copy_str(pattern, FSEL_NAME_MAX + 1, name.text);
    init();
    return 0;
  }
  // In open mode an empty name is a file that cannot be found, too.
  if (mode == FSEL_OPEN && file_size(name.text) < 0) {
    {
      // The inner block ends the notice's life before the cursor is put back in the dialog.
      zNotice n(10, 20, notice_colours, "Can't find file", 0);
      n.wait();
    }
    place_cursor();
    return 0;
  }
  // An empty name here ends the dialog as Cancel does.
  return name.text[0] ? 1 : -1;
}

int FileSelect::process_event(zEvent& e, int& buttons) {
  if (ok_button && ok_button->process_event(e, buttons) > 0) return 1;
  if (cancel_button && cancel_button->process_event(e, buttons) > 0) return -1;

  if (vsb) {
    int r = vsb->process_event(e, buttons);
    int n = entries();
    if (r == ZSB_DOWN) {
      if (top < n - FSEL_LINES) scroll(1);
      return 0;
    }
    if (r == ZSB_UP) {
      if (top > 0) scroll(-1);
      return 0;
    }
    if (r >= ZSB_VPOS && r <= ZSB_VPOS + 100) {
      // The reverse of update_vsb(): with 20 entries, 55 percent gives 55 * 12 / 100 = 6. The bar
      // is then set to the 50 that stands for top 6, or back to 0 when the list fits the window.
      if (n > FSEL_LINES) set_top((r - ZSB_VPOS) * (n - FSEL_LINES) / 100);
      update_vsb();
      return 0;
    }
    if (r == Z_INTERRUPT) return 0;
  }

  if (wheel_key(e)) {  // the wheel moves the list's highlight as Up and Down do
    zEvent key = wheel_as_key(e);
    return process_event(key, buttons);
  }
  if (e.type == EV_MOUSE) {
    int r = e.row - row0, c = e.col - col0;
    if (e.code == M_LEFT_DOWN && r == 4 && c == 2) {
      change_dir("..");
      return 0;
    }
    if (r >= LIST_ROW && r < int{LIST_ROW} + int{FSEL_LINES} && c >= 3 && c <= 16) {
      int line = r - LIST_ROW;
      int k = top + line;
      // Pressing or dragging only moves the highlight; the release selects. hl_line can land on an
      // empty line this way, so code using top + hl_line compares it with the count first.
      if (e.code == M_LEFT_DOWN || (e.code == M_MOVE && (buttons & 1))) {
        if (active != LIST) change_active(LIST);
        if (line != hl_line) {
          modify(hl_line, 0);
          hl_line = line;
          modify(hl_line, 1);
        }
      } else if (e.code == M_LEFT_UP && k < entries()) {
        bool is_dir = (dir->entry[k].attrib & FA_DIREC) != 0;
        if (!is_dir) select_entry(k);
        long now = clock_cs();
        // last_release_cs is shared and outlives the dialog. Its starting value, LONG_MIN / 2,
        // lies far enough back that a first release is no double click, and leaves room for the
        // subtraction.
        bool double_click = now - last_release_cs < DOUBLE_CLICK_CS;
        last_release_cs = now;
        if (double_click) {
          if (!is_dir) return 1;
          char target[sizeof dir->entry[k].name];
          snprintf(target, sizeof target, "%s", dir->entry[k].name);
          change_dir(target);
        }
      }
      return 0;
    }
    if (e.code == M_LEFT_DOWN && r == PATH_ROW && c >= PATH_COL && c < PATH_COL + PATH_WIDTH) {
      change_active(PATH);
      // Must follow change_active(), which may reload the edit copy with the cursor at its end;
      // only then does the clicked column count.
      path_line.edit(row0 + PATH_ROW, col0 + PATH_COL, c - PATH_COL, 0);
      return 0;
    }
    if (e.code == M_LEFT_DOWN && r == NAME_ROW && c >= NAME_COL && c < NAME_COL + NAME_WIDTH) {
      change_active(NAME);
      name.place(c - NAME_COL);
      disp_name();
      place_cursor();
      return 0;
    }
    return 0;
  }

  if (e.type != EV_KEY) return 0;
  int code = static_cast<uint16_t>(e.code);
  int n = entries();
  switch (code) {
    case K_ESC: return -1;
    case K_ALT_P: change_active(PATH); return 0;
    case K_ALT_N: change_active(NAME); return 0;
    case K_ALT_F: change_active(LIST); return 0;
    case K_UP:
      // The highlight moves inside the window first, and the list scrolls only once it is on the
      // top line. A file reached this way fills the name field, a directory leaves it as it was.
      if (hl_line > 0) {
        modify(hl_line, 0);
        hl_line--;
        modify(hl_line, 1);
      } else if (top > 0) {
        scroll(-1);
      }
      if (top + hl_line < n && !(dir->entry[top + hl_line].attrib & FA_DIREC)) select_entry(top + hl_line);
      change_active(LIST);
      return 0;
    case K_DOWN:
      if (top + hl_line + 1 < n) {
        if (hl_line < FSEL_LINES - 1) {
          modify(hl_line, 0);
          hl_line++;
          modify(hl_line, 1);
        } else {
          scroll(1);
        }
      }
      if (top + hl_line < n && !(dir->entry[top + hl_line].attrib & FA_DIREC)) select_entry(top + hl_line);
      change_active(LIST);
      return 0;
    case K_PGUP:
    case K_PGDN:
      if (n > FSEL_LINES) {
        // set_top() limits the jump at both ends. The name field is not changed here; Enter on the
        // list selects the entry then under the highlight.
        set_top(top + (code == K_PGUP ? -FSEL_LINES : FSEL_LINES));
        change_active(LIST);
      }
      return 0;
    case K_ENTER: return enter();
    default: break;
  }
  if (active == PATH) {
    path_line.edit(row0 + PATH_ROW, col0 + PATH_COL, -1, code);
  } else if (active == NAME) {
    // Typed text no longer stands for the selected entry, so its time and date are cleared before
    // disp_name() draws.
    current.date = 0;
    current.time = 0;
    if (!name.key(code, 0)) sound_beep(1000);
    disp_name();
    place_cursor();
  }
  return 0;
}

// out needs FSEL_NAME_MAX + 1 bytes and is emptied first, so a cancelled dialog leaves an empty
// string.
int FileSelect::select(char* out) {
  out[0] = '\0';
  if (status) return 0;
  for (;;) {
    zEvent e = zEQ.get(EV_ANY, 1);
    int buttons = zEQ.buttons();
    int r = process_event(e, buttons);
    if (r == 1) {
      // The OK button and a double click accept without passing through enter(), so the name is
      // trimmed here as well; one made of blanks alone answers 0.
      trim_end(name.text);
      copy_str(out, FSEL_NAME_MAX + 1, name.text);
      return out[0] ? 1 : 0;
    }
    if (r == -1) return 0;
  }
}

namespace {
// A click in one dialog must not make a double click with the next.
const ProgramReset registered(RESET_FILES, "file_select", [] { FileSelect::last_release_cs = LONG_MIN / 2; });
}  // namespace
