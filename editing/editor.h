// Typed field editors: a value is turned into text, edited in place by the
// line editor with a filter for its type, and turned back into the value.
// Each edit answers 0 (Esc), 1 (Enter), 2 (Up) or 3 (Down).
#pragma once
#include "toolkit/sedit.h"

// The line editor fed from the program's event queue.
class eStringEditor : public zStringEditor {
public:
  eStringEditor(int length, int insert_mode) : zStringEditor(length, insert_mode) {}
  // A key's code; a right-button release, the timer or Ctrl+Break give Esc.
  int command_source() override;
  // The line editor with the mouse pointer hidden and the text cursor shown.
  int edit(int row, int col, char* text, int show, int pos, int key);

protected:
  // The typed start (one key, when key is nonzero) and then the interactive
  // phase from where that key left the cursor.
  int run(int row, int col, char* text, int key);
  // run() on the printed text of a number (capacity size); Esc puts that
  // text back, also over the first key of a typed start.
  int edit_number_text(int row, int col, char* text, int size, int key);
  enum { NUMBER_TEXT = 64 };
};

class Freq_editor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  int edit(int row, int col, double* f, int key);
};

class Number_editor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  int edit(int row, int col, int* n, int key);
};

class Double_editor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  int edit(int row, int col, double* v, int decimals, int key);
};

class Pos_Double_editor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  int edit(int row, int col, double* v, int decimals, int key);
};

// Four characters; lower-case letters are taken as upper case.
class TagEditor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  int convertor(int key, char* text, int pos) override;
  // tag has room for 4 characters and a NUL.
  int edit(int row, int col, char* tag, int key);
};

// A DTMF code: cut at the first blank or "-" after the first character and
// padded with "-" to the editor's length.
class CodeEditor : public eStringEditor {
public:
  using eStringEditor::eStringEditor;
  int filter(char c, char* text, int pos) override;
  // code has room for the editor's length and a NUL.
  int edit(int row, int col, char* code, int key);
};
