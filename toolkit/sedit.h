// Line editor: edits one line of text in place on the screen, in absolute
// screen coordinates through the display's own cursor, within a fixed
// maximum length.  The keys are those of LineBuffer; Esc gives the text
// back as it was when the edit began.
#pragma once
#include <cstdint>
#include <memory>

class LineBuffer;

class zStringEditor {
public:
  int16_t maxlen = 0;
  int16_t len = 0;
  int16_t exit_pos = 0;           // cursor index when edit last returned
  std::unique_ptr<char[]> saved;  // the text on entry, maxlen + 1 chars
  int16_t insert = 1;             // 1 insert, 0 overwrite
  int16_t status = 0;             // 0, or 8 when saved could not be had

  // Answers of edit.
  enum { ESCAPED = 0, ENTERED = 1, UP = 2, DOWN = 3, ONE_KEY = 4 };

  zStringEditor(int maxlen, int insert);
  virtual ~zStringEditor();
  zStringEditor(const zStringEditor&) = delete;
  zStringEditor& operator=(const zStringEditor&) = delete;

  // Where keys come from: by default the BIOS keyboard.
  virtual int command_source();
  // Nonzero when c may be entered at pos: by default 20h..7Eh.
  virtual int filter(char c, char* text, int pos);
  // The key to act on: by default the key itself.
  virtual int convertor(int key, char* text, int pos);

  // Edits text (room for maxlen + 1 characters) at (row, col) with the
  // cursor starting at index pos.  show draws the field first.  A nonzero
  // key handles that one key only.  Answers ESCAPED, ENTERED, UP, DOWN or
  // ONE_KEY.
  int edit(int row, int col, char* text, int show, int pos, int key);

  // For the edit that starts next and the calls that continue it: the
  // first character typed before the cursor is moved or a character is
  // deleted replaces the whole text, as form editors do (a blank leaves
  // it as it is).  Moving first keeps the editing in place.
  void start_untouched() { untouched_ = true; }

private:
  bool untouched_ = false;
  // While untouched_: what key k does to the untouched text.  false when
  // the key is taken (a blank) and nothing else is to happen.
  bool first_touch(int k, LineBuffer& line, int row, int col);
  int saved_size = 0;  // chars saved can hold
  // Copies text into saved, growing it for a text longer than the field.
  bool keep_entry_text(const char* text);
};
