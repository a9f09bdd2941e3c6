// Framed pull-down menus with a highlight bar, hot-key letters, items that
// are shown but may not be chosen, and a comment per item on a message line.
#pragma once
#include <cstdint>
#include "toolkit/bitvec.h"
#include "toolkit/event.h"
#include "toolkit/screen.h"

// Hot-key value: low byte the character that chooses the item, high byte the
// position of the letter to mark in the item text; 0 means no hot letter.
struct zMenuData {
  int16_t count;
  const char* const* items;
  const char* const* comments;  // or null
  const uint16_t* hotkeys;      // or null
};

// Index (from 0) of the item whose hot-key character is c, or -1.
int menu_hot_index(const zMenuData* data, int count, char c);

class zMenu : public zScreenArea, public zEventTarget {
public:
  int16_t current = 1;  // highlighted item, from 1; count + 1 when none
  int16_t count = 0;
  const zMenuData* data = nullptr;
  zScreenArea* msg = nullptr;
  int16_t choosable = 0;  // allowed items drawn by the last refresh
  int16_t bar_width = 0;
  zBitVec* allowed = nullptr;
  int16_t disabled_attr = 0, hot_attr = 0;
  cell_t* external_save = nullptr;

  // save_buf, when given, receives the screen under the menu (height x width
  // cells) and the menu then saves nothing itself.
  zMenu(int row, int col, const unsigned char* colours, zBitVec* allowed, const zMenuData* data, zScreenArea* msg,
        cell_t* save_buf, int shadow);
  ~zMenu() override;

  static int widest(const zMenuData* d);

  void refresh();
  void title(const char* s);
  void modify(int item, int highlight);
  void spot(int item);
  int hot(char c) const;
  void save_box(cell_t* buf);
  void recover_box(cell_t* buf);
  int process_event(zEvent& e, int& buttons) override;
  int select(int start);

  int is_allowed(int item) const;  // item counted from 1
  void move_to(int item);          // the highlight to item

private:
  void show_comment();
};
