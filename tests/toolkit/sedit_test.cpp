// Line editor scenarios on the headless console: typing in both modes,
// limits, word moves, deletions, Esc restore, trailing blanks, one-key mode
// and the hooks.
#include <cstring>
#include <deque>
#include <string>
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/sedit.h"

namespace {

const int ROW = 3, COL = 10;

class SeditTest : public HeadlessTest {
protected:
  char buf[32];
  // Clears the whole buffer first, so no bytes of an earlier case stay behind the terminator.
  // Anything longer than 31 characters would be cut.
  void text(const char* s) {
    std::memset(buf, 0, sizeof buf);
    std::snprintf(buf, sizeof buf, "%s", s);
  }
  static std::string field(int n) { return headless::row_text(ROW, COL, n); }
  static int cursor_index() {
    CursorState c = disp_cursor_state();
    EXPECT_EQ(c.row, ROW);
    return c.col - COL;
  }
};

TEST_F(SeditTest, InsertStopsAtMaxlenWithABeep) {
  // Maximum length 8, insert mode on, so the ninth letter is refused with the one beep counted
  // below. In the edit() call the 1 asks for the text to be drawn first, the next 0 is the
  // starting position, and the last 0 means that keys are read until one ends the edit.
  zStringEditor ed(8, 1);
  text("");
  headless::type("abcdefghi\r");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 0, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "abcdefgh");
  EXPECT_EQ(field(9), "abcdefgh ");
  EXPECT_EQ(sound_count(), 1);
  EXPECT_EQ(sound_last_freq(), 1000);
  EXPECT_EQ(ed.exit_pos, 8);
}

TEST_F(SeditTest, InsertInTheMiddleShiftsTheRestRight) {
  zStringEditor ed(8, 1);
  text("abcd");
  headless::type("XY\r");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 1, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "aXYbcd");
  EXPECT_EQ(field(8), "aXYbcd  ");
  EXPECT_EQ(cursor_index(), 3);
  EXPECT_EQ(sound_count(), 0);
}

TEST_F(SeditTest, OverwriteReplacesInsideAndAppendsUpToMaxlen) {
  zStringEditor ed(8, 0);
  text("abcdefgh");
  headless::type("X");
  headless::key(K_END);
  headless::type("Y\r");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 2, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "abXdefgh");
  EXPECT_EQ(field(8), "abXdefgh");
  EXPECT_EQ(sound_count(), 1);  // Y at the end of a full text

  // The sound count is not reset here, so the 1 expected at the end shows that appending below the
  // limit added no beep.
  text("ab");
  headless::key(K_END);
  headless::type("cd\r");
  ed.edit(ROW, COL, buf, 1, 0, 0);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(sound_count(), 1);
}

TEST_F(SeditTest, WrittenInTheDisplaysAttribute) {
  zStringEditor ed(4, 1);
  disp_setattr(0x1E);
  text("");
  headless::type("ab\r");
  ed.edit(ROW, COL, buf, 0, 0, 0);
  EXPECT_EQ(headless::attr(ROW, COL), 0x1E);
  EXPECT_EQ(headless::attr(ROW, COL + 1), 0x1E);
}

TEST_F(SeditTest, MovesAndWordMovesInOneKeyMode) {
  // Ctrl-Right goes to the next word or, without one, to the end of the text. Ctrl-Left goes to
  // the start of the word, or of the previous one if already there: in "ab   cd" position 4 is a
  // blank and leads to 0. A left or right move that is impossible beeps, while Home at 0 does not.
  struct Case {
    const char* text;
    int pos;
    uint16_t key;
    int to;
    int beeps;
  } cases[] = {
      {"abc def", 0, K_CTRL_RIGHT, 4, 0},
      {"abc def", 7, K_CTRL_LEFT, 4, 0},
      {"abc def", 4, K_CTRL_RIGHT, 7, 0},
      {"abc def", 4, K_CTRL_LEFT, 0, 0},
      {"abc def", 5, K_CTRL_LEFT, 4, 0},
      {"ab   cd", 0, K_CTRL_RIGHT, 5, 0},
      {"ab   cd", 4, K_CTRL_LEFT, 0, 0},
      {" ab", 3, K_CTRL_LEFT, 1, 0},
      {"abc def", 0, K_CTRL_LEFT, 0, 1},  // cannot move: an ordinary key
      {"abc def", 7, K_CTRL_RIGHT, 7, 1},
      {"abc", 0, K_LEFT, 0, 1},
      {"abc", 3, K_RIGHT, 3, 1},
      {"abc", 1, K_LEFT, 0, 0},
      {"abc", 1, K_RIGHT, 2, 0},
      {"abc", 2, K_HOME, 0, 0},
      {"abc", 0, K_END, 3, 0},
      {"abc", 0, K_HOME, 0, 0},
  };
  for (const Case& c : cases) {
    sound_reset();
    zStringEditor ed(10, 1);
    text(c.text);
    EXPECT_EQ(ed.edit(ROW, COL, buf, 1, c.pos, c.key), zStringEditor::ONE_KEY) << c.text << " " << c.key;
    EXPECT_EQ(ed.exit_pos, c.to) << c.text << " from " << c.pos << " key " << std::hex << c.key;
    EXPECT_EQ(cursor_index(), c.to);
    EXPECT_EQ(sound_count(), c.beeps) << c.text << " " << c.key;
    EXPECT_STREQ(buf, c.text);
  }
}

TEST_F(SeditTest, DeletionKeys) {
  // Insert mode closes the gap; overwrite mode leaves a blank, so Backspace at 2 turns "abcd" into
  // "a cd". Del at the end in overwrite mode appends a blank, giving length 5 with the cursor
  // after it. In insert mode, Backspace at the start and Del at the end do nothing, without a
  // beep.
  struct Case {
    int insert;
    const char* text;
    int pos;
    uint16_t key;
    const char* after;
    const char* screen;  // 8 cells
    int cur;
  } cases[] = {
      {1, "abcd", 2, K_BACKSPACE, "acd", "acd     ", 1},  {1, "abcd", 4, 0x0008, "abc", "abc     ", 3},
      {0, "abcd", 2, K_BACKSPACE, "a cd", "a cd    ", 1}, {1, "abcd", 0, K_BACKSPACE, "abcd", "abcd    ", 0},
      {1, "abcd", 1, K_DEL, "acd", "acd     ", 1},        {1, "abcd", 4, K_DEL, "abcd", "abcd    ", 4},
      {0, "abcd", 1, K_DEL, "a cd", "a cd    ", 2},  // a blank, and on
      {0, "abcd", 4, K_DEL, "abcd ", "abcd    ", 5},      {1, "abcdef", 2, K_CTRL_HOME, "cdef", "cdef    ", 0},
      {1, "abcdef", 2, K_CTRL_END, "ab", "ab      ", 2},  {0, "abcdef", 0, K_CTRL_END, "", "        ", 0},
  };
  for (const Case& c : cases) {
    headless_reset();
    disp_fillbox(0x0700 | '.', ROW, COL, ROW, COL + 7);
    zStringEditor ed(8, c.insert);
    text(c.text);
    ed.edit(ROW, COL, buf, 1, c.pos, c.key);
    std::string what = std::string(c.text) + " key " + std::to_string(c.key) + " at " + std::to_string(c.pos);
    EXPECT_STREQ(buf, c.after) << what;
    EXPECT_EQ(ed.len, static_cast<int>(std::strlen(c.after))) << what;
    std::string shown = field(8);
    // Dots mark cells left alone, which count as blank here. A letter that should have been erased
    // would still make the comparison fail.
    for (char& ch : shown)
      if (ch == '.') ch = ' ';  // cells the editor never wrote
    EXPECT_EQ(shown, c.screen) << what;
    EXPECT_EQ(ed.exit_pos, c.cur) << what;
    EXPECT_EQ(sound_count(), 0) << what;
  }
}

TEST_F(SeditTest, InsKeyTogglesTheModeAndItPersists) {
  zStringEditor ed(8, 1);
  text("abc");
  // A nonzero last argument is the one key this call handles. The mode it changes belongs to the
  // editor object, so the next call overwrites 'a' with 'X' instead of inserting.
  ed.edit(ROW, COL, buf, 1, 0, K_INS);
  EXPECT_EQ(ed.insert, 0);
  headless::type("X\r");
  ed.edit(ROW, COL, buf, 1, 0, 0);
  EXPECT_STREQ(buf, "Xbc");
  headless::key(K_INS);
  headless::type("Y\r");
  ed.edit(ROW, COL, buf, 1, 0, 0);
  EXPECT_STREQ(buf, "YXbc");
  EXPECT_EQ(ed.insert, 1);
}

TEST_F(SeditTest, EscGivesBackTheEntryTextExactly) {
  zStringEditor ed(8, 1);
  text("ab  ");
  // The text goes through "abxyz  ", two blanks after Ctrl-Home, and then "qq" in overwrite mode.
  // Esc has to bring back the entry text with its trailing blanks, which Enter would cut, and its
  // length of 4.
  headless::type("xyz");
  headless::key(K_CTRL_HOME);
  headless::key(K_BACKSPACE);
  headless::key(K_INS);
  headless::type("qq");
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 2, 0), zStringEditor::ESCAPED);
  EXPECT_STREQ(buf, "ab  ");
  EXPECT_EQ(ed.len, 4);
}

TEST_F(SeditTest, EnterUpDownCutTrailingBlanks) {
  struct Case {
    const char* text;
    uint16_t key;
    int answer;
    const char* after;
  } cases[] = {
      {"ab  ", K_ENTER, zStringEditor::ENTERED, "ab"}, {"ab  ", K_UP, zStringEditor::UP, "ab"},
      {"a b ", K_DOWN, zStringEditor::DOWN, "a b"},    {"    ", K_ENTER, zStringEditor::ENTERED, ""},
      {"", K_ENTER, zStringEditor::ENTERED, ""},       {" ab", K_ENTER, zStringEditor::ENTERED, " ab"},
  };
  for (const Case& c : cases) {
    zStringEditor ed(8, 1);
    text(c.text);
    headless::key(c.key);
    EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 0, 0), c.answer) << c.text;
    EXPECT_STREQ(buf, c.after) << c.text;
    EXPECT_EQ(ed.len, static_cast<int>(std::strlen(c.after)));
  }
}

TEST_F(SeditTest, RefusedKeysBeepAtAThousandHertzAndChangeNothing) {
  zStringEditor ed(8, 1);
  text("abc");
  headless::key(K_TAB);
  headless::key(K_F3);
  headless::key(0x1E00 | 0x81);  // above 7Eh
  headless::key(K_ENTER);
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 1, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(sound_count(), 3);
  EXPECT_EQ(sound_last_freq(), 1000);
  EXPECT_EQ(ed.exit_pos, 1);
}

TEST_F(SeditTest, ShowDrawsTheTextOrBlanksForAnEmptyOne) {
  disp_fillbox(0x0700 | '#', ROW, COL, ROW, COL + 9);
  zStringEditor ed(8, 1);
  text("ab");
  // Home at position 0 changes nothing, so the cells show the first drawing alone. A text writes
  // just its own cells, while an empty one blanks all 8 of the field. With drawing off, as in the
  // last call, nothing is written.
  ed.edit(ROW, COL, buf, 1, 0, K_HOME);
  EXPECT_EQ(field(10), "ab########");
  text("");
  ed.edit(ROW, COL, buf, 1, 0, K_HOME);
  EXPECT_EQ(field(10), "        ##");
  disp_fillbox(0x0700 | '#', ROW, COL, ROW, COL + 9);
  text("ab");
  ed.edit(ROW, COL, buf, 0, 0, K_HOME);
  EXPECT_EQ(field(10), "##########");
}

TEST_F(SeditTest, OneKeyStartThenContinueFromExitPos) {
  zStringEditor ed(4, 0);
  text("1234");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 0, 0x0938), zStringEditor::ONE_KEY);  // '8'
  EXPECT_STREQ(buf, "8234");
  EXPECT_EQ(ed.exit_pos, 1);
  headless::type("9\r");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, ed.exit_pos, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "8934");
  EXPECT_EQ(field(4), "8934");
  // One-key Esc gives back the text of that call and answers 0.
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 0, K_ESC), zStringEditor::ESCAPED);
  EXPECT_STREQ(buf, "8934");
}

// Digits only, letters turned to digits by the convertor, keys from a list.
class DigitEditor : public zStringEditor {
public:
  std::deque<int> keys;
  std::string filter_log;
  DigitEditor() : zStringEditor(5, 1) {}
  // Replaces the keyboard as the source of keys. Calling front() on an empty deque is undefined,
  // so the list has to finish with a key that ends the edit.
  int command_source() override {
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  // Logs the character and its position as a single digit, which is enough for a field of 5.
  // Answering zero refuses the character.
  int filter(char c, char*, int pos) override {
    filter_log += c;
    filter_log += static_cast<char>('0' + pos);
    return c >= '0' && c <= '9';
  }
  // Changes only the low byte: 'b' in 0x3062 gives 0x3031, which is '1' with the high byte kept.
  int convertor(int key, char*, int) override {
    int c = key & 0xFF;
    return (c >= 'a' && c <= 'j') ? (key & 0xFF00) | ('0' + c - 'a') : key;
  }
};

TEST_F(SeditTest, HooksSupplyKeysFilterAndTranslate) {
  DigitEditor ed;
  text("");
  ed.keys = {0x0231, 0x3062, 0x1F73, 0x0F09, K_ENTER};  // '1', 'b', 's', Tab
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 0, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(buf, "11");
  // The log shows '1' where 'b' was supplied, so conversion comes before the filter. 's' and Tab
  // are both refused at position 2, one beep each, and Enter does not reach the filter.
  EXPECT_EQ(ed.filter_log, std::string("10") + "11" + "s2" + "\t2");
  EXPECT_EQ(sound_count(), 2);
}

TEST_F(SeditTest, TextLongerThanTheFieldCannotGrowAndComesBackWhole) {
  // The text has 10 characters and the limit is 9. Inserting '5' is refused with a beep, and Esc
  // must return all 10 characters. Overwriting does not lengthen the text, so the '2' further down
  // is accepted and the rest stays.
  zStringEditor ed(9, 1);
  char wide[12];
  std::snprintf(wide, sizeof wide, "%s", "1000.00000");
  headless::type("5");
  headless::key(K_BACKSPACE);
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, wide, 1, 0, 0), zStringEditor::ESCAPED);
  EXPECT_STREQ(wide, "1000.00000");
  EXPECT_EQ(sound_count(), 1);

  zStringEditor ow(9, 0);
  headless::type("2\r");
  EXPECT_EQ(ow.edit(ROW, COL, wide, 1, 0, 0), zStringEditor::ENTERED);
  EXPECT_STREQ(wide, "2000.00000");
}

TEST_F(SeditTest, WithoutItsBufferTheEditorDoesNotEdit) {
  // The fault is on only while the editor is constructed, which is when it fails to get its
  // buffer. edit() then answers ESCAPED without using the key, an 'a', and leaves the text and the
  // starting position as they were.
  test_faults.editor_copies = 1;
  zStringEditor ed(8, 1);
  test_faults.editor_copies = 0;
  EXPECT_EQ(ed.status, 8);
  text("abc");
  EXPECT_EQ(ed.edit(ROW, COL, buf, 1, 2, 0x1E61), zStringEditor::ESCAPED);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(ed.exit_pos, 2);
}

}  // namespace
