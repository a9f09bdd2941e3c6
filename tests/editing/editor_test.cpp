// The typed field editors: the typed start, Esc, conversions and filters.
#include <cstring>
#include <vector>
#include "editing/editor.h"
#include "edit_fixture.h"
#include "platform/console.h"

namespace {

const int ROW = 5, COL = 10;

class EditorTest : public EditTest {
protected:
  static std::string field(int n) { return headless::row_text(ROW, COL, n); }
  // Goes through unsigned char so that a character above 0x7F does not turn negative on the way to
  // its key code.
  static uint16_t k(char c) { return ascii_key_code(static_cast<unsigned char>(c)); }
};

TEST_F(EditorTest, TypedStartReplacesTheValueAndGoesOnFromTheSecond) {
  Freq_editor ed(9, 0);
  double f = 150.0;
  headless::type("9\r");
  // The last argument is a key pressed before the editor opened; it counts as the first one typed,
  // and 0 means there was none. Here 1 comes from it and 9 from the script, giving 19.
  EXPECT_EQ(ed.edit(ROW, COL, &f, k('1')), 1);
  EXPECT_DOUBLE_EQ(f, 19.0);  // no leftover digits of the old value
  EXPECT_EQ(field(9), "19       ");
  EXPECT_EQ(sound_count(), 0);

  f = 150.0;
  headless::type("\r");
  EXPECT_EQ(ed.edit(ROW, COL, &f, k('1')), 1);
  EXPECT_DOUBLE_EQ(f, 1.0);
}

TEST_F(EditorTest, RefusedFirstKeyBeepsOnceAndTheEditStillOpens) {
  Freq_editor ed(9, 0);
  double f = 150.0;
  headless::type("4\r");
  EXPECT_EQ(ed.edit(ROW, COL, &f, k('x')), 1);
  // One beep in all: the x is refused once and not tried again when the field opens.
  EXPECT_EQ(sound_count(), 1);
  EXPECT_EQ(sound_last_freq(), 1000);
  EXPECT_DOUBLE_EQ(f, 4.0);  // the refused key left the value untouched
}

// The first character typed into a field not moved in replaces the value;
// moving first edits the old value in place (overwrite).
TEST_F(EditorTest, TypingReplacesAnUntouchedValueMovingFirstEditsIt) {
  // Traced on 145.55: Right and 7 overwrite the second digit, giving 175.55; Home and 2 the first,
  // giving 245.55. Ins and 1 push the old digits along, giving 1145.55. A blank or a refused key
  // does not count as moving, so the next digit still replaces everything.
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    const char* typed;
    double value;
  } cases[] = {
      {"typed over", {}, "147.1", 147.1},
      {"a blank first opens the field", {K_SPACE}, "146.5", 146.5},
      {"a refused key first", {k('x')}, "146", 146.0},
      {"Right first", {K_RIGHT}, "7", 175.55},
      {"Home first", {K_HOME}, "2", 245.55},
      {"End first, then back", {K_END, K_LEFT, K_LEFT}, "12", 145.55012},
      {"Backspace first", {K_BACKSPACE}, "7", 745.55},
      {"Ins first: insert mode, in place", {K_INS}, "1", 1145.55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Freq_editor ed(10, 0);
    double f = 145.55;
    for (uint16_t key : c.keys) headless::key(key);
    headless::type(c.typed);
    headless::key(K_ENTER);
    EXPECT_EQ(ed.edit(ROW, COL, &f, 0), 1);
    EXPECT_NEAR(f, c.value, 1e-9);
  }
  // The same with the typed start the table uses.
  Freq_editor ed(9, 0);
  double f = 145.55;
  headless::type("47.1\r");
  EXPECT_EQ(ed.edit(ROW, COL, &f, k('1')), 1);
  EXPECT_DOUBLE_EQ(f, 147.1);
}

TEST_F(EditorTest, EscAsFirstKeyDoesNotCancel) {
  Freq_editor ed(9, 0);
  double f = 150.0;
  headless::type("2\r");
  // As the start key Esc is merely a key the field cannot take. It cancels only when it is read
  // during the edit.
  EXPECT_EQ(ed.edit(ROW, COL, &f, K_ESC), 1);
  EXPECT_DOUBLE_EQ(f, 2.0);
}

TEST_F(EditorTest, EscKeepsTheOldValueEvenAfterATypedStart) {
  Freq_editor ed(9, 0);
  // Even a cancelled edit writes to f. Nine places hold 146.12346, so the sixth decimal is lost.
  double f = 146.123456;
  headless::type("7");
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, &f, k('4')), 0);
  EXPECT_DOUBLE_EQ(f, 146.12346);  // read back from the printed text
}

TEST_F(EditorTest, EndingsAndCancellingEvents) {
  struct Case {
    const char* name;
    std::function<void()> script;
    // How the edit ended: 1 by Enter, 2 by Up, 3 by Down, and 0 when it was cancelled. Up and Down
    // store the value just as Enter does.
    int result;
    double value;
  } cases[] = {
      {"Enter on an emptied field stores 0",
       [] {
         type_keys({K_CTRL_END, K_ENTER});
       },
       1, 0.0},
      {"Up",
       [] {
         headless::type("14");
         headless::key(K_UP);
       },
       2, 14.0},
      {"Down",
       [] {
         headless::type("16");
         headless::key(K_DOWN);
       },
       3, 16.0},
      {"right click",
       [] {
         headless::type("1");
         headless::click(3, 3, 2);
       },
       0, 150.0},
      {"a left click ends nothing",
       [] {
         headless::type("14");
         // The click is outside the field; the Enter after it is what ends the edit.
         headless::click(3, 3, 1);
         headless::key(K_ENTER);
       },
       1, 14.0},
      {"Ctrl+Break",
       [] {
         headless::type("1");
         headless::ctrl_break();
       },
       0, 150.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Freq_editor ed(9, 0);
    double f = 150.0;
    c.script();
    EXPECT_EQ(ed.edit(ROW, COL, &f, 0), c.result);
    EXPECT_DOUBLE_EQ(f, c.value);
  }
}

TEST_F(EditorTest, NumberSigns) {
  // A sign counts only in front: 5- gives 5. The x is refused and the 7 behind it taken.
  struct Case {
    const char* typed;
    int value;
  } cases[] = {{"+5", 5}, {"-5", -5}, {"5-", 5}, {"", 0}, {"x7", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Number_editor ed(3, 0);
    int n = 42;
    headless::type(c.typed);
    // Ctrl+End clears from the cursor on. With nothing typed the cursor is still at the start, so
    // the old 42 goes and Enter stores 0.
    type_keys({K_CTRL_END, K_ENTER});
    EXPECT_EQ(ed.edit(ROW, COL, &n, 0), 1);
    EXPECT_EQ(n, c.value);
  }
}

TEST_F(EditorTest, NumberWiderThanTheFieldComesBackWholeAfterEsc) {
  // One place cannot show 12, so a value read back from the screen would lose a digit. Neither
  // that nor the 5 typed at the start may reach n.
  Number_editor ed(1, 0);
  int n = 12;
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, &n, k('5')), 0);
  EXPECT_EQ(n, 12);
}

TEST_F(EditorTest, RealsKeepTheirDecimalsAndSigns) {
  Double_editor d(7, 0);
  double v = 0.6;
  headless::type("-1.25\r");
  // The argument before the start key is the number of decimals: 0.6 with 5 of them fills the
  // seven places as 0.60000.
  EXPECT_EQ(d.edit(ROW, COL, &v, 5, 0), 1);
  EXPECT_DOUBLE_EQ(v, -1.25);

  Pos_Double_editor p(7, 0);
  v = 0.6;
  // The refused sign leaves the field untouched, so Enter stores the old value again.
  headless::type("-\r");  // no sign in a positive field
  EXPECT_EQ(p.edit(ROW, COL, &v, 5, 0), 1);
  EXPECT_DOUBLE_EQ(v, 0.6);
  EXPECT_EQ(field(7), "0.60000");
  // The one beep is for the minus here; the signed field above took its own silently.
  EXPECT_EQ(sound_count(), 1);
}

TEST_F(EditorTest, TagIsUpperCasedAndPadded) {
  TagEditor ed(4, 0);
  // Four characters and the closing zero. A shorter tag is filled with blanks to the full width.
  char tag[5] = "    ";
  headless::type("b\r");
  EXPECT_EQ(ed.edit(ROW, COL, tag, k('a')), 1);
  EXPECT_STREQ(tag, "AB  ");
  EXPECT_EQ(field(4), "AB  ");

  char kept[5] = "CH01";
  headless::type("zz");
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, kept, k('x')), 0);
  EXPECT_STREQ(kept, "CH01");
}

TEST_F(EditorTest, TagFilterRefusesItsSevenSymbols) {
  TagEditor ed(4, 0);
  char text[8] = "";
  for (char c : std::string("!#%&.;~")) EXPECT_FALSE(ed.filter(c, text, 0)) << c;
  for (char c : std::string("AZ09 -+()=*/:@")) EXPECT_TRUE(ed.filter(c, text, 0)) << c;
  // Control characters are refused as well as the symbols.
  EXPECT_FALSE(ed.filter('\x7F', text, 0));
  EXPECT_FALSE(ed.filter('\x01', text, 0));
}

TEST_F(EditorTest, CodeIsCutAtTheFirstBlankOrDashAfterTheFirstCharacter) {
  // A blank cannot be typed; Backspace in overwrite mode leaves one.
  struct Case {
    const char* name;
    std::function<void()> script;
    // The code up to the cut, filled with dashes to 15 places. The first character is exempt: -5
    // keeps its dash, while #-5 keeps only the #.
    const char* stored;
  } cases[] = {
      {"12 34",
       [] {
         // After 12034 two Lefts put the cursor on the 3, and Backspace blanks the 0 before it: 12
         // 34. The three Rights go back behind the 4, so that the Ctrl+End below does not clear
         // the 34 and the blank alone makes the cut.
         headless::type("12034");
         type_keys({K_LEFT, K_LEFT, K_BACKSPACE, K_RIGHT, K_RIGHT, K_RIGHT});
       },
       "12-------------"},
      {"#-5", [] { headless::type("#-5"); }, "#--------------"},
      {"-5", [] { headless::type("-5"); }, "-5-------------"},
      {"*a0D", [] { headless::type("*a0D"); }, "*a0D-----------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeEditor ed(15, 0);
    // All fifteen places are filled, so any digit left over from the old code would show.
    char code[16] = "987654321098765";
    c.script();
    type_keys({K_CTRL_END, K_ENTER});
    EXPECT_EQ(ed.edit(ROW, COL, code, 0), 1);
    EXPECT_STREQ(code, c.stored);
  }

  CodeEditor ed(15, 0);
  char code[16] = "123------------";
  // The cases above may have beeped already, so only the difference counts.
  int sounds = sound_count();
  headless::type("e9");  // e is no DTMF digit: refused
  headless::key(K_ESC);
  EXPECT_EQ(ed.edit(ROW, COL, code, 0), 0);
  EXPECT_STREQ(code, "123------------");
  EXPECT_EQ(sound_count() - sounds, 1);
}

}  // namespace
