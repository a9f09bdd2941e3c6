// One table of editing keys, run through both shells of the line buffer:
// the in-place editor (one key at a time, as the dialogs drive it) and the
// file dialog's scrolling field.  The editor's screen must show the text
// after every key, so a key that changes more than it repaints shows here.
#include <cstring>
#include <string>
#include <vector>

#include "files/fselect.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "support/headless_fixture.h"
#include "toolkit/line_buffer.h"
#include "toolkit/sedit.h"

namespace {

const int ROW = 4, COL = 20, X = 0x2D78, Y = 0x1579;

struct Case {
  const char* start;
  int cursor;
  int insert;
  int maxlen;
  std::vector<int> keys;
  const char* want;
  int want_cursor;
  int refused;
};

const Case plain_cases[] = {
    {"abc", 3, 1, 8, {K_BACKSPACE}, "ab", 2, 0},
    {"abc", 0, 1, 8, {K_BACKSPACE}, "abc", 0, 0},
    {"abc", 1, 1, 8, {K_BACKSPACE_CHAR}, "bc", 0, 0},
    {"abc", 1, 1, 8, {K_DEL}, "ac", 1, 0},
    {"abc", 3, 1, 8, {K_DEL}, "abc", 3, 0},
    {"abc", 1, 1, 8, {X, Y}, "axybc", 3, 0},
    {"abc", 1, 1, 3, {X}, "abc", 1, 1},
    {"abc", 1, 0, 8, {X}, "axc", 2, 0},
    {"abc", 1, 0, 8, {K_DEL}, "a c", 2, 0},
    {"abc", 1, 0, 8, {K_BACKSPACE}, " bc", 0, 0},
    {"abc", 3, 0, 8, {X}, "abcx", 4, 0},
    {"abc", 3, 0, 3, {X}, "abc", 3, 1},
    {"abc", 1, 1, 8, {K_INS, X, K_INS, Y}, "axyc", 3, 0},
    {"abc def", 7, 1, 8, {K_CTRL_LEFT}, "abc def", 4, 0},
    {"abc def", 7, 1, 8, {K_CTRL_LEFT, K_CTRL_LEFT, K_CTRL_LEFT}, "abc def", 0, 1},
    {"ab  cd", 0, 1, 8, {K_CTRL_RIGHT}, "ab  cd", 4, 0},
    {"abc def", 0, 1, 8, {K_CTRL_RIGHT, K_CTRL_RIGHT, K_CTRL_RIGHT}, "abc def", 7, 1},
    {"abc def", 4, 1, 8, {K_CTRL_HOME}, "def", 0, 0},
    {"abc def", 3, 1, 8, {K_CTRL_END}, "abc", 3, 0},
    {"ab", 1, 1, 8, {K_HOME, X}, "xab", 1, 0},
    {"ab", 0, 1, 8, {K_END, X}, "abx", 3, 0},
    {"ab", 0, 1, 8, {K_LEFT, K_RIGHT, K_RIGHT, K_RIGHT}, "ab", 2, 2},
    {"ab", 1, 1, 8, {K_TAB, 0x0001, K_F1}, "ab", 1, 3},
};

// The scrolling field, in a window narrower than some of the texts.
void run_field(const Case& c, int path_keys) {
  LineField f(c.maxlen, 6);
  f.set(c.start);
  f.cursor = static_cast<int16_t>(c.cursor);
  f.insert = static_cast<int16_t>(c.insert);
  int refused = 0;
  for (int k : c.keys) refused += f.key(k, path_keys) == 0;
  EXPECT_STREQ(f.text, c.want);
  EXPECT_EQ(f.cursor, c.want_cursor);
  EXPECT_EQ(refused, c.refused);
  EXPECT_GE(f.cursor - f.offset, 0);
  EXPECT_LE(f.cursor - f.offset, 6);
}

class LineKeysTest : public HeadlessTest {};

TEST_F(LineKeysTest, TheEditorAndTheFieldAgreeOnEveryKey) {
  for (const Case& c : plain_cases) {
    SCOPED_TRACE(std::string(c.start) + " at " + std::to_string(c.cursor) + (c.insert ? " insert" : " overwrite"));
    headless_reset();
    zStringEditor ed(c.maxlen, c.insert);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", c.start);
    int pos = c.cursor;
    bool first = true;
    for (int k : c.keys) {
      EXPECT_EQ(ed.edit(ROW, COL, buf, first, pos, k), zStringEditor::ONE_KEY);
      first = false;
      pos = ed.exit_pos;
    }
    EXPECT_STREQ(buf, c.want);
    EXPECT_EQ(ed.exit_pos, c.want_cursor);
    EXPECT_EQ(sound_count(), c.refused);
    std::string shown = c.want;
    shown.resize(static_cast<size_t>(c.maxlen), ' ');
    EXPECT_EQ(headless::row_text(ROW, COL, c.maxlen), shown);
    EXPECT_EQ(disp_cursor_state().col, COL + c.want_cursor);

    run_field(c, 0);
  }
}

TEST(LineKeys, ThePathFlavour) {
  const Case cases[] = {
      {"/tmp/abc", 5, 0, 80, {K_DEL}, "/tmp/bc", 5, 0},
      {"/tmp/abc", 5, 0, 80, {K_BACKSPACE}, "/tmpabc", 4, 0},
      {"/tmp/abc", 5, 1, 80, {K_CTRL_HOME, K_CTRL_END}, "/tmp/abc", 5, 0},
      {"/tmp/a b", 6, 1, 80, {K_CTRL_LEFT, K_CTRL_LEFT}, "/tmp/a b", 0, 0},
      {"/tmp/a b", 2, 1, 80, {K_CTRL_RIGHT, K_CTRL_RIGHT}, "/tmp/a b", 8, 0},
      {"/tmp", 4, 1, 4, {X}, "/tmp", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    run_field(c, 1);
  }
}

// Letters of code page 437 beyond ASCII go in as UTF-8, and in overwrite
// mode over the whole character under the cursor.
TEST(LineKeys, LettersBeyondAsciiGoInAsUtf8) {
  const struct {
    const char* start;
    int cursor, insert, key;
    const char* want;
    int want_cursor;
  } cases[] = {
      {"abc", 1, 1, 0x0082,
       "a\xC3\xA9"
       "bc",
       3},
      {"abc", 1, 0, 0x0082,
       "a\xC3\xA9"
       "c",
       3},
      {"a\xC3\xA9"
       "c",
       1, 0, 0x0081,
       "a\xC3\xBC"
       "c",
       3},
      {"a\xC3\xA9"
       "c",
       1, 0, X, "axc", 2},
      {"ab", 2, 0, 0x0082, "ab\xC3\xA9", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.start)) + " at " + std::to_string(c.cursor));
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.start);
    LineBuffer b(text, 8, c.insert);
    b.utf8 = true;
    b.cursor = c.cursor;
    EXPECT_EQ(b.key(c.key), LineBuffer::USED);
    EXPECT_STREQ(text, c.want);
    EXPECT_EQ(b.len, static_cast<int>(std::strlen(c.want)));
    EXPECT_EQ(b.cursor, c.want_cursor);
  }
}

// The keys that end an edit are the shell's: the buffer leaves the text.
TEST(LineKeys, EndingKeysAreLeftToTheShell) {
  for (int k : {K_ENTER, K_UP, K_DOWN, K_ESC}) {
    char text[16] = "ab  ";
    LineBuffer b(text, 8, 1);
    b.cursor = 1;
    EXPECT_EQ(b.key(k), LineBuffer::EXIT);
    EXPECT_STREQ(text, "ab  ");
    EXPECT_EQ(b.cursor, 1);
  }
}

}  // namespace
