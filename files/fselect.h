// The file selection dialog: the current directory's path, a list of its
// subdirectories and matching files, a name field, the highlighted file's
// time and date, and OK and Cancel buttons.  The dialog changes the
// process's current directory as the user walks the tree; the name it
// answers is relative to the directory current when it ends.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/dirlist.h"

class zScreenArea;
class zButton;
class zScrollbar;
struct zEvent;

enum {
  FSEL_NAME_MAX = 79,  // longest name the dialog takes
  FSEL_ENTRIES = 100,  // list entries
  FSEL_LINES = 8,      // list lines shown
  FSEL_SAVE = 0,
  FSEL_OPEN = 1,
};

struct FileEntry {
  unsigned char attrib;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[FSEL_NAME_MAX + 1];
};

// The sorted list: directories first (".." among them), then the files
// that match the pattern and the rescues of unsaved edits made of them
// (<name>.<stamp>.save, <name>.save); hidden and system entries are left
// out.
class Directory {
public:
  int16_t count = 0;
  FileEntry entry[FSEL_ENTRIES];

  Directory(const char* pattern, int attributes);
  static int compare(const FileEntry& a, const FileEntry& b);
};

// One line of text edited in a window narrower than the text: the window
// follows the cursor, and a mark at either side shows that text lies
// beyond it.  The keys are those of LineBuffer.
class LineField {
public:
  enum { CAPACITY = 4095 };  // a path as long as the host allows
  char text[CAPACITY + 1] = "";
  int16_t max_length;
  int16_t width;
  int16_t cursor = 0;
  int16_t offset = 0;  // first character shown
  int16_t insert = 1;

  LineField(int max_length, int width);
  void set(const char* s);  // new text, cursor at its end
  int length() const;
  // Handles one key: 1 used, 0 refused (the caller beeps).  path_keys
  // takes the path's flavour of the keys.
  int key(int code, int path_keys);
  void place(int column);  // cursor to a column of the window
  // Draws the window at screen (row, col) in attr; the marks go into the
  // cells just left and right of it.  Answers the cursor's screen column.
  int draw(int row, int col, int attr, int marks);
  void follow();  // keeps the cursor inside the window
};

// The path line: the current directory shown in a fixed width, shortened
// in the middle when it is too long; while the field is active it is
// edited in a window that follows the cursor.
class Path {
public:
  char path[4096] = "";                // the current directory
  char shown[FSEL_NAME_MAX + 2] = "";  // what gen_path made of it
  int16_t max_length;
  int16_t width;
  const unsigned char* colours;
  LineField edit_line;  // the copy being edited

  Path(int max_length, int width, int insert, const unsigned char* colours);
  void set(const char* current);
  void gen_path();
  // Draws the path at screen (row, col), in the active attribute when
  // active (then as the edited copy, with the cursor placed).
  void disp(int row, int col, int active);
  void begin_edit();
  // One key (0: none) with the cursor first put at a column of the window
  // when position >= 0.  Answers 1, or 0 when the key was refused.
  int edit(int row, int col, int position, int key);
  const char* typed() const { return edit_line.text; }
};

class FileSelect {
public:
  int16_t status = 0;  // 0, or 8 when a part could not be made

  // pattern must hold FSEL_NAME_MAX + 1 characters: a wildcard name the
  // user types replaces it, so that the caller's next dialog starts with it.
  FileSelect(int row, int col, const unsigned char* colours, const unsigned char* notice_colours, int mode,
             char* pattern, int attributes);
  ~FileSelect();
  FileSelect(const FileSelect&) = delete;
  FileSelect& operator=(const FileSelect&) = delete;

  // Runs the dialog: on OK copies the name (at most FSEL_NAME_MAX
  // characters and the NUL) and answers 1 when it is not empty; Cancel or
  // Esc answer 0.
  int select(char* name);
  // One event: 1 accept, -1 cancel, 0 go on.
  int process_event(zEvent& e, int& buttons);
  // Starts on a name: its entry highlighted where the list has it, else
  // the name in the name field, which is then the active one.  Enter
  // takes it either way.
  void start_on(const char* file);

  // Shown state, for the owner and the tests.
  int active_field() const { return active; }
  int top_entry() const { return top; }
  int line() const { return hl_line; }
  const Directory* list() const { return dir.get(); }
  const char* name_text() const { return name.text; }

  enum { LIST = 0, NAME = 1, PATH = 2 };

  // Release time of the last click on a list line, shared by all dialogs.
  static long last_release_cs;

private:
  int16_t row0, col0;
  const unsigned char* colours;
  const unsigned char* notice_colours;
  int16_t mode;
  char* pattern;
  int16_t attributes;
  int16_t top = 0;
  int16_t hl_line = 0;
  int16_t active = LIST;
  FileEntry current{};
  LineField name;
  Path path_line;
  std::unique_ptr<Directory> dir;
  std::unique_ptr<zScreenArea> frame;
  std::unique_ptr<zButton> ok_button;
  std::unique_ptr<zButton> cancel_button;
  std::unique_ptr<zScrollbar> vsb;

  int attr_normal() const;
  int attr_high() const;
  int attr_empty() const;
  int attr_active() const;

  void init();
  void change_dir(const char* p);
  void change_active(int field);
  void draw_frame();
  void draw_boxes();
  void disp_name();
  void disp_files();
  void disp_file(int index);
  void disp_nr_files();
  void modify(int line, int on);
  void scroll(int direction);
  void update_vsb();
  void set_top(int t);
  void select_entry(int index);
  void place_cursor();
  int enter();
  int entries() const { return dir ? dir->count : 0; }
  void put(int r, int c, int attr, const char* s);
  void put_cell(int r, int c, int attr, unsigned char ch);
};
