// A pull-down list for more items than fit on the screen: a fixed number of
// visible lines, scrolling, paging and a scroll bar on its right frame.
// Items, allowed set and answers follow zMenu.
#pragma once
#include <cstdint>
#include <memory>
#include "toolkit/bitvec.h"
#include "toolkit/event.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"
#include "toolkit/scroll.h"

class BigMenu : public zScreenArea, public zEventTarget {
public:
  // The highlighted item is top_item + hrow; visible line r shows item top_item + r.
  int16_t hrow = 1;  // visible line of the highlight, 1 .. lines
  int16_t count = 0;
  int16_t lines = 0;
  int16_t top_item = 0;  // items above the first visible line
  const zMenuData* data = nullptr;
  zScreenArea* msg = nullptr;
  int16_t bar_width = 0;
  zBitVec* allowed = nullptr;
  int16_t disabled_attr = 0, hot_attr = 0;
  cell_t* external_save = nullptr;
  std::unique_ptr<zScrollSpec> bar_spec;
  std::unique_ptr<zScrollbar> bar;

  // count 0 takes the data's count.  A list no longer than lines shows
  // only count lines.
  BigMenu(int row, int col, int lines, const unsigned char* colours, zBitVec* allowed, const zMenuData* data,
          zScreenArea* msg, cell_t* save_buf, int count);
  ~BigMenu() override;

  static int widest(const zMenuData* d) { return zMenu::widest(d); }

  void title(const char* s);
  void disp_options();
  void display(int line);
  void refresh(int item);
  void modify(int line, int highlight);
  void spot(int line);
  int hot(char c) const;
  void scroll(int down);
  int process_event(zEvent& e, int& buttons) override;
  int select(int item);

  int item() const { return top_item + hrow; }
  int is_allowed(int item) const;  // item counted from 1

private:
  // Typed so far for the type-ahead of a list without hot letters, and
  // when the last of it was typed.
  char typed_[16] = "";
  long typed_cs_ = 0;
  void go_to(int item);  // highlight on item, the list scrolled to show it
  int type_ahead(char c);
  void set_bar();
  void show_comment();
  int step(int up);
};
