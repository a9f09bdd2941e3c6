// One line of text under edit, apart from any screen: the text, the cursor,
// insert or overwrite, and what each key does to them.  The in-place editor
// and the file dialog's scrolling fields are shells around it that draw the
// text and decide what the keys that end an edit mean.
#pragma once

class LineBuffer {
public:
  enum Answer { USED, REFUSED, EXIT };
  // PATH: Ctrl+Home and Ctrl+End leave the text alone, the word moves go to
  // the ends, and Backspace and Del delete in overwrite mode too.
  enum Flavour { PLAIN, PATH };
  // Whether c may be typed at pos; without one, 20h..7Eh.
  using Accept = int (*)(void* ctx, char c, char* text, int pos);

  char* text;  // room for maxlen + 1 chars, or len + 1 when longer
  int len;
  int cursor = 0;
  int maxlen;
  int insert;  // 1 insert, 0 overwrite
  Flavour flavour;
  // The text is UTF-8: the cursor steps over whole characters, and the
  // letters of code page 437 beyond ASCII may be typed (as UTF-8).
  bool utf8 = false;
  // The places the last key changed, [changed_from, changed_to): a shell
  // shows text there below len and blanks from len on.
  int changed_from = 0;
  int changed_to = 0;

  LineBuffer(char* text, int maxlen, int insert, Flavour flavour = PLAIN);

  // One key: USED, REFUSED (nothing changed; the shell beeps), or EXIT for
  // Enter, Up, Down and Esc, which the buffer leaves to its shell.
  Answer key(int code, Accept accept = nullptr, void* ctx = nullptr);
  // Takes the blanks off the end of the text.
  void trim();

private:
  Answer type(char c, Accept accept, void* ctx);
  void remove_at(int i, int n = 1);
  int next(int i) const;  // the start of the character after the one at i
  int prev(int i) const;  // the start of the character before i
  void changed(int from, int to);
};
