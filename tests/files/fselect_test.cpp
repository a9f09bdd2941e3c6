#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <utime.h>

#include "toolkit/colour_sets.h"
#include "files/fselect.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"
#include "toolkit/event.h"

namespace {

// The dialog at row 5, column 10, as the file commands open it.
enum { R = 5, C = 10 };
constexpr uint16_t K_ALT_N = 0x3100, K_ALT_P = 0x1900;

class FselectTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    set_colour_sets(1);
    snprintf(pattern, sizeof pattern, "*.k71");
  }

  static void touch(const char* name, int h = 10, int m = 0, int y = 2026, int mon = 12, int d = 22) {
    ASSERT_TRUE(TempDir::write(name, std::vector<unsigned char>(4, 0)));
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_isdst = -1;
    struct utimbuf t;
    t.actime = t.modtime = mktime(&tm);
    ASSERT_EQ(utime(name, &t), 0);
  }
  // The list line as shown: marker and twelve name columns.
  static std::string line(int i) { return headless::row_text(R + 5 + i, C + 4, 13); }
  static std::string name_field() { return headless::row_text(R + 5, C + 27, 12); }
  static std::string count() { return headless::row_text(R + 4, C + 12, 4); }
  static std::string cwd() {
    char b[PATH_MAX];
    return getcwd(b, sizeof b) ? b : "";
  }
  // Replaces the name field's text.
  static void type_name(const char* s) {
    headless::key(K_ALT_N);
    headless::key(K_END);
    headless::key(K_CTRL_HOME);
    headless::type(s);
  }
  int run(int mode, std::string* chosen = nullptr) {
    char name[FSEL_NAME_MAX + 1] = "junk";
    FileSelect fs(R, C, save_atr, warning_atr, mode, pattern, 16);
    int r = fs.select(name);
    if (chosen) *chosen = name;
    return r;
  }

  TempDir dir;
  char pattern[80];
};

TEST_F(FselectTest, DrawsTheDialogAndRestoresTheScreen) {
  touch("radio.k71");
  std::string before = headless::screen_text();
  {
    FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
    EXPECT_EQ(fs.status, 0);
    EXPECT_EQ(headless::row_text(R + 1, C + 5, 6), "<Path>");
    EXPECT_EQ(headless::row_text(R + 4, C + 5, 12), "<Files -  2>");
    EXPECT_EQ(headless::ch(R + 4, C + 2), 0xFE);
    EXPECT_EQ(headless::row_text(R + 4, C + 29, 6), "<Name>");
    EXPECT_EQ(headless::row_text(R + 7, C + 26, 4), "Time");
    EXPECT_EQ(headless::row_text(R + 8, C + 26, 4), "Date");
    EXPECT_EQ(headless::row_text(R + 12, C + 24, 2), "OK");
    EXPECT_EQ(headless::row_text(R + 12, C + 33, 6), "Cancel");
    EXPECT_EQ(name_field(), "*.k71       ");
    // ".." first, highlighted; then the file.
    EXPECT_EQ(line(0), "\xFE..          ");
    EXPECT_EQ(headless::attr(R + 5, C + 5), 0x70);
    EXPECT_EQ(line(1), " radio.k71   ");
    EXPECT_EQ(headless::attr(R + 6, C + 5), 0x07);
    // Empty lines in the third attribute.
    EXPECT_EQ(headless::row_text(R + 7, C + 4, 14), " " + std::string(12, '\xFA') + " ");
    // The list is active: its label letter and frame in the fifth attribute.
    EXPECT_EQ(headless::attr(R + 4, C + 6), 0x0F);
    EXPECT_EQ(headless::attr(R + 13, C + 2), 0x0F);
    EXPECT_EQ(headless::attr(R + 3, C + 2), 0x07);
  }
  EXPECT_EQ(headless::screen_text(), before);
}

TEST_F(FselectTest, ListOrderAndLimit) {
  for (int i = 119; i >= 0; i--) {
    char n[32];
    snprintf(n, sizeof n, "f%03d.k71", i);
    touch(n);
  }
  ASSERT_EQ(mkdir("zdir", 0755), 0);
  ASSERT_EQ(mkdir("Adir", 0755), 0);
  touch("other.txt");
  touch(".hidden.k71");
  Directory d(pattern, 16);
  ASSERT_EQ(d.count, 100);
  // Directories first, by byte order (capitals before small letters).
  EXPECT_STREQ(d.entry[0].name, "..");
  EXPECT_STREQ(d.entry[1].name, "Adir");
  EXPECT_STREQ(d.entry[2].name, "zdir");
  EXPECT_TRUE(d.entry[2].attrib & FA_DIREC);
  EXPECT_STREQ(d.entry[3].name, "f000.k71");
  EXPECT_FALSE(d.entry[3].attrib & FA_DIREC);
  for (int i = 4; i < 100; i++) EXPECT_LT(strcmp(d.entry[i - 1].name, d.entry[i].name), 0);
  for (int i = 0; i < 100; i++) {
    EXPECT_STRNE(d.entry[i].name, "other.txt");
    EXPECT_STRNE(d.entry[i].name, ".hidden.k71");
  }

  headless::key(K_PGDN);
  headless::key(K_PGDN);
  headless::key(K_ESC);
  {
    FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
    EXPECT_EQ(count(), "-100");
    char name[80];
    EXPECT_EQ(fs.select(name), 0);
    EXPECT_EQ(fs.top_entry(), 16);
    EXPECT_EQ(line(0), " f013.k71    ");
  }
}

TEST_F(FselectTest, EmptyDirectoryShowsParentOnly) {
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  EXPECT_EQ(count(), "-  1");
  EXPECT_EQ(line(0), "\xFE..          ");
  for (int i = 1; i < 8; i++) EXPECT_EQ(line(i), std::string(" ").append(12, '\xFA')) << i;
}

TEST_F(FselectTest, PatternTypedIntoNameField) {
  touch("a.k71");
  touch("B.K71");
  touch("c.dat");
  touch("D.DAT");
  type_name("*.DAT\r");
  headless::key(K_ESC);
  EXPECT_EQ(run(FSEL_OPEN), 0);
  EXPECT_STREQ(pattern, "*.DAT");

  // The next dialog starts with the new pattern and lists the .DAT files
  // whatever their case.
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  EXPECT_EQ(name_field(), "*.DAT       ");
  ASSERT_EQ(fs.list()->count, 3);
  EXPECT_STREQ(fs.list()->entry[1].name, "D.DAT");
  EXPECT_STREQ(fs.list()->entry[2].name, "c.dat");
}

TEST_F(FselectTest, ClicksOnTheList) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  touch("sub/inner.k71");
  std::string top = cwd();
  // ".." on line 0, "sub" on line 1.
  headless::click(C + 6, R + 6);
  headless::pause_ms(1000);
  headless::key(K_ESC);
  EXPECT_EQ(run(FSEL_OPEN), 0);
  EXPECT_EQ(cwd(), top);  // a single click only highlights

  headless::pause_ms(1000);
  headless::click(C + 6, R + 6);
  headless::click(C + 6, R + 6);
  headless::pause_ms(1000);
  // Inside sub: ".." then inner.k71; a double click on the file accepts it.
  headless::click(C + 8, R + 6);
  headless::click(C + 8, R + 6);
  std::string chosen;
  EXPECT_EQ(run(FSEL_OPEN, &chosen), 1);
  EXPECT_EQ(chosen, "inner.k71");
  EXPECT_EQ(cwd(), top + "/sub");

  // Double click on ".." goes up; the square in the corner does too.
  headless::pause_ms(1000);
  headless::click(C + 6, R + 5);
  headless::click(C + 6, R + 5);
  headless::pause_ms(100);  // keys that arrive with clicks would go first
  headless::key(K_ESC);
  EXPECT_EQ(run(FSEL_OPEN), 0);
  EXPECT_EQ(cwd(), top);
  ASSERT_EQ(chdir("sub"), 0);
  headless::mouse(C + 2, R + 4, 1);
  headless::mouse(C + 2, R + 4, 0);
  headless::pause_ms(100);
  headless::key(K_ESC);
  EXPECT_EQ(run(FSEL_OPEN), 0);
  EXPECT_EQ(cwd(), top);
}

TEST_F(FselectTest, KeysOnTheList) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  touch("one.k71");
  std::string top = cwd();
  // Down twice reaches one.k71 (past sub); Enter on it accepts.
  headless::key(K_DOWN);
  headless::key(K_DOWN);
  headless::key(K_DOWN);  // at the last entry: stays
  headless::key(K_ENTER);
  std::string chosen;
  EXPECT_EQ(run(FSEL_OPEN, &chosen), 1);
  EXPECT_EQ(chosen, "one.k71");

  // Enter on a directory enters it.
  headless::key(K_DOWN);
  headless::key(K_ENTER);
  headless::key(K_ESC);
  EXPECT_EQ(run(FSEL_OPEN), 0);
  EXPECT_EQ(cwd(), top + "/sub");
}

TEST_F(FselectTest, WheelStepsTheListAsUpAndDown) {
  touch("one.k71");
  touch("two.k71");
  // Wherever the pointer is, a notch is one line: down three (the last one
  // stays on two.k71), up one.
  headless::wheel(70, 2, 3);
  headless::wheel(C + 30, R + 5, -1);
  headless::pause_ms(10);
  headless::key(K_ENTER);
  std::string chosen;
  EXPECT_EQ(run(FSEL_OPEN, &chosen), 1);
  EXPECT_EQ(chosen, "one.k71");
}

TEST_F(FselectTest, TimeAndDate) {
  touch("a.k71", 13, 5, 2026, 12, 22);
  touch("b.k71", 12, 30, 2006, 3, 1);
  touch("c.k71", 9, 7, 1999, 7, 4);
  touch("d.k71", 0, 0, 2030, 1, 31);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  struct Case {
    const char* time;
    const char* date;
  };
  const Case cases[] = {
      {" 1:05 pm", "22 Dec 26"},
      {"12:30 am", " 1 Mar 06"},
      {" 9:07 am", " 4 Jul 99"},
      {" 0:00 am", "31 Jan 30"},
  };
  int buttons = 0;
  for (const Case& c : cases) {
    zEvent e(EV_KEY, 0, 0, K_DOWN, 0);
    EXPECT_EQ(fs.process_event(e, buttons), 0);
    EXPECT_EQ(headless::row_text(R + 7, C + 31, 8), c.time);
    EXPECT_EQ(headless::row_text(R + 8, C + 31, 9), c.date);
  }
  // Typing into the name field clears them.
  zEvent alt_n(EV_KEY, 0, 0, K_ALT_N, 0), x(EV_KEY, 0, 0, 0x2D78, 0);
  fs.process_event(alt_n, buttons);
  fs.process_event(x, buttons);
  EXPECT_EQ(headless::row_text(R + 7, C + 31, 8), std::string(8, ' '));
  EXPECT_EQ(headless::row_text(R + 8, C + 31, 9), std::string(9, ' '));
  EXPECT_EQ(name_field(), "d.k71x      ");
}

TEST_F(FselectTest, OpenModeNeedsAnExistingFile) {
  touch("here.k71");
  type_name("gone.k71\r");
  headless::key(K_SPACE);  // closes "Can't find file"
  type_name("here.k71\r");
  std::string chosen;
  EXPECT_EQ(run(FSEL_OPEN, &chosen), 1);
  EXPECT_EQ(chosen, "here.k71");
  // An empty name cannot be found either: the dialog stays.
  type_name("\r");
  headless::key(K_SPACE);  // closes "Can't find file"
  type_name("here.k71\r");
  EXPECT_EQ(run(FSEL_OPEN, &chosen), 1);
  EXPECT_EQ(chosen, "here.k71");

  // Saving takes a new name; an empty name is a cancel, by Enter or OK.
  type_name("fresh.k71\r");
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 1);
  EXPECT_EQ(chosen, "fresh.k71");
  type_name("\r");
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 0);
  type_name("");
  headless::pause_ms(100);
  headless::click(C + 24, R + 12);
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 0);
  headless::click(C + 34, R + 12);
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 0);
}

std::string stalled_screen;
void capture_and_stop() {
  stalled_screen = headless::screen_text();
  throw std::runtime_error("stalled");
}

TEST_F(FselectTest, CantFindFileNotice) {
  type_name("gone.k71\r");
  headless::set_stall_handler(capture_and_stop);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  char name[80];
  // The notice waits for a key.
  EXPECT_THROW(fs.select(name), std::runtime_error);
  EXPECT_EQ(stalled_screen.substr(11 * 81 + 22, 15), "Can't find file");
}

TEST_F(FselectTest, LongNames) {
  const char* longname = "a-rather-long-file-name-for-the-radio.k71";
  touch(longname);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  EXPECT_EQ(line(1), " a-rather-lo\xAF");
  int buttons = 0;
  zEvent down(EV_KEY, 0, 0, K_DOWN, 0);
  fs.process_event(down, buttons);
  EXPECT_STREQ(fs.name_text(), longname);
  // The field shows the name's end, with a mark for the cut-off start.
  EXPECT_EQ(headless::ch(R + 5, C + 26), 0x11);
  EXPECT_EQ(name_field(), std::string(longname).substr(29, 12));
  zEvent enter(EV_KEY, 0, 0, K_ENTER, 0);
  EXPECT_EQ(fs.process_event(enter, buttons), 1);

  // Home shows the start, with the mark on the other side.
  zEvent alt_n(EV_KEY, 0, 0, K_ALT_N, 0), home(EV_KEY, 0, 0, K_HOME, 0);
  fs.process_event(alt_n, buttons);
  fs.process_event(home, buttons);
  EXPECT_EQ(name_field(), "a-rather-lon");
  EXPECT_EQ(headless::ch(R + 5, C + 26), ' ');
  EXPECT_EQ(headless::ch(R + 5, C + 39), 0x10);
}

TEST_F(FselectTest, NameFieldHoldsAtMost79) {
  std::string typed(90, 'n');
  type_name(typed.c_str());
  headless::key(K_ENTER);
  std::string chosen;
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 1);
  EXPECT_EQ(chosen, std::string(79, 'n'));
}

TEST_F(FselectTest, PathFieldChangesDirectory) {
  ASSERT_EQ(mkdir("deep", 0755), 0);
  std::string top = cwd();
  // Alt+P, add "/deep" and Enter: the dialog goes there and goes on
  // editing the path; a directory that does not exist chirps and stays.
  headless::key(K_ALT_P);
  headless::type("/deep\r");
  headless::type("/nowhere\r");
  headless::key(K_ESC);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  char name[80];
  EXPECT_EQ(fs.select(name), 0);
  EXPECT_EQ(fs.active_field(), FileSelect::PATH);
  EXPECT_EQ(cwd(), top + "/deep");
}

TEST_F(FselectTest, ScrollBarMovesTheList) {
  for (int i = 0; i < 20; i++) {
    char n[32];
    snprintf(n, sizeof n, "f%02d.k71", i);
    touch(n);
  }
  // 21 entries with "..": the bar's down arrow is its last cell.
  headless::click(C + 18, R + 12);
  headless::pause_ms(100);
  headless::key(K_ESC);
  {
    FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
    char name[80];
    EXPECT_EQ(fs.select(name), 0);
    EXPECT_EQ(fs.top_entry(), 1);
    EXPECT_EQ(line(0), " f00.k71     ");
  }
  // A press at the bottom of the track puts the list at its end.
  headless::click(C + 18, R + 11);
  headless::pause_ms(100);
  headless::key(K_ESC);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  char name[80];
  EXPECT_EQ(fs.select(name), 0);
  EXPECT_EQ(fs.top_entry(), 13);
  EXPECT_EQ(line(7), " f19.k71     ");
}

TEST_F(FselectTest, LongPathIsShortenedInTheMiddle) {
  ASSERT_EQ(mkdir("projects", 0755), 0);
  ASSERT_EQ(mkdir("projects/radio-settings", 0755), 0);
  ASSERT_EQ(chdir("projects/radio-settings"), 0);
  ASSERT_GT(cwd().size(), 34u);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  std::string shown = headless::row_text(R + 2, C + 4, 35);
  EXPECT_EQ(shown.substr(0, 4), "/...");
  EXPECT_NE(shown.find("/projects/radio-settings "), std::string::npos) << shown;
}

TEST_F(FselectTest, VeryLongWorkingDirectoryKeepsWorking) {
  const std::string part(200, 'd');
  while (cwd().size() < 3066) {
    ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  std::string deep = cwd();
  touch("one.k71");
  touch("two.k71");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // Enter on the path as it stands stays there; the end of the path shows
  // in the edited field; a directory added to it is entered.
  headless::key(K_ALT_P);
  headless::key(K_ENTER);
  headless::key(K_ESC);
  {
    FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
    char name[80];
    EXPECT_EQ(fs.select(name), 0);
    EXPECT_EQ(cwd(), deep);
    EXPECT_EQ(line(0), "\xFE..          ");
    EXPECT_EQ(line(1), "\xFEsub         ");
    EXPECT_EQ(line(2), " one.k71     ");
    EXPECT_EQ(line(3), " two.k71     ");
    std::string field = headless::row_text(R + 2, C + 4, 34);
    EXPECT_NE(field.find("dddd"), std::string::npos) << field;
  }
  headless::key(K_ALT_P);
  headless::key(K_END);
  headless::type("/sub\r");
  headless::key(K_ESC);
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  char name[80];
  EXPECT_EQ(fs.select(name), 0);
  EXPECT_EQ(cwd(), deep + "/sub");
}

TEST(PathLine, Shortening) {
  const unsigned char colours[6] = {0, 7, 0x70, 7, 0x0F, 0};
  struct Case {
    const char* path;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/user", "/home/user"},
      {"/0123456789/0123456789/0123456789", "/0123456789/0123456789/0123456789"},    // 33
      {"/0123456789/0123456789/01234567890", "/0123456789/0123456789/01234567890"},  // 34
      // 35 and more: the start, "...", and the end from a separator.
      {"/0123456789/0123456789/012345678901", "/.../0123456789/012345678901"},
      {"/home/someone/projects/radio/settings/kr710", "/.../radio/settings/kr710"},
      {"/home/someone/a-very-long-directory-name-beyond-29", "/...long-directory-name-beyond-29"},
  };
  for (const Case& c : cases) {
    Path p(255, 35, 1, colours);
    p.set(c.path);
    EXPECT_STREQ(p.shown, c.shown) << c.path;
    EXPECT_LE(strlen(p.shown), 34u);
  }
}

TEST(LineFieldKeys, EditingKeys) {
  struct Case {
    const char* start;
    int cursor;
    std::vector<int> keys;
    const char* want;
    int want_cursor;
  };
  const Case cases[] = {
      {"abc", 3, {K_BACKSPACE}, "ab", 2},
      {"abc", 0, {K_BACKSPACE}, "abc", 0},
      {"abc", 1, {K_DEL}, "ac", 1},
      {"abc", 1, {K_INS, 0x2D78}, "axc", 2},
      {"abc", 1, {K_INS, K_DEL}, "a c", 2},
      {"abc def", 7, {K_CTRL_LEFT}, "abc def", 4},
      {"abc def", 0, {K_CTRL_RIGHT}, "abc def", 4},
      {"abc def", 4, {K_CTRL_HOME}, "def", 0},
      {"abc def", 3, {K_CTRL_END}, "abc", 3},
      {"ab", 1, {K_HOME, 0x2D78}, "xab", 1},
      {"ab", 0, {K_END, 0x2D78}, "abx", 3},
  };
  for (const Case& c : cases) {
    LineField f(79, 12);
    f.set(c.start);
    f.cursor = static_cast<int16_t>(c.cursor);
    for (int k : c.keys) f.key(k, 0);
    EXPECT_STREQ(f.text, c.want) << c.start;
    EXPECT_EQ(f.cursor, c.want_cursor) << c.start;
  }
  // Refusals: a full field, moves past the ends, a control character.
  LineField f(3, 12);
  f.set("abc");
  EXPECT_EQ(f.key(0x2D78, 0), 0);
  EXPECT_EQ(f.key(K_RIGHT, 0), 0);
  EXPECT_EQ(f.key(K_TAB, 0), 0);
  f.cursor = 0;
  EXPECT_EQ(f.key(K_LEFT, 0), 0);
  // The path keeps its text on Ctrl+Home and Ctrl+End.
  EXPECT_EQ(f.key(K_CTRL_END, 1), 1);
  EXPECT_STREQ(f.text, "abc");
  // Its Backspace and Del delete in overwrite mode too.
  LineField p(79, 35);
  p.set("/tmp/abc");
  p.insert = 0;
  p.cursor = 5;
  p.key(K_DEL, 1);
  EXPECT_STREQ(p.text, "/tmp/bc");
  EXPECT_EQ(p.cursor, 5);
  p.key(K_BACKSPACE, 1);
  EXPECT_STREQ(p.text, "/tmpbc");
  EXPECT_EQ(p.cursor, 4);
}

}  // namespace

// Names in UTF-8 show as the status field shows them, a cell a character,
// and the name field takes the letters of code page 437 as UTF-8.
TEST_F(FselectTest, NamesAsTheUserTypedThem) {
  touch("Z\xC3\xBCrich.k71");                             // Zürich
  touch("\xC3\xA9t\xC3\xA9-\xC3\xA0-Gen\xC3\xA8ve.k71");  // été-à-Genève, cut in the list
  FileSelect fs(R, C, save_atr, warning_atr, FSEL_SAVE, pattern, 16);
  EXPECT_EQ(line(1), " Z\x81rich.k71  ");
  EXPECT_EQ(line(2), " \x82t\x82-\x85-Gen\x8Av\xAF");
  int buttons = 0;
  zEvent down(EV_KEY, 0, 0, K_DOWN, 0);
  fs.process_event(down, buttons);
  fs.process_event(down, buttons);
  // The field's window counts characters: the end of the name, its cursor
  // after the last one.
  EXPECT_EQ(name_field(), "\x85-Gen\x8Ave.k71");

  // é typed (as the terminal delivers it: code page 437 0x82), moved over
  // and deleted as one character.
  type_name("r");
  headless::key(0x0082);
  headless::type("seau");
  headless::key(K_LEFT);
  headless::key(K_LEFT);
  headless::key(K_LEFT);
  headless::key(K_LEFT);
  headless::key(K_BACKSPACE);  // the é
  headless::key(0x0082);       // back again
  headless::key(K_END);
  headless::key(K_ENTER);
  std::string chosen;
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 1);
  EXPECT_EQ(chosen, "r\xC3\xA9seau");
  // A box-drawing character is no letter of a name.
  type_name("a");
  headless::key(0x00C4);
  headless::key(K_ENTER);
  EXPECT_EQ(run(FSEL_SAVE, &chosen), 1);
  EXPECT_EQ(chosen, "a");
}
