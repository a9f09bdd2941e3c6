// The menu bar: a row of titles on screen row 0, each opening a pull-down
// zMenu below it, driven by F10, the opening keys, the arrows and the mouse.
#pragma once
#include <cstdint>
#include <memory>
#include "toolkit/bitvec.h"
#include "toolkit/event.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

struct zMenSysSpec {
  const zMenuData* bar;           // the titles; hot-key high bytes mark a letter
  const unsigned char* colours;   // the bar's and every pull-down's
  zBitVec* const* allowed;        // count sets, one per pull-down
  const zMenuData* const* menus;  // count pull-downs
  const uint16_t* keys;           // key i opens pull-down i
};

enum { ZMS_MAX_TITLES = 12 };

class zMenuSystem : public zScreenArea, public zEventTarget {
public:
  const zMenuData* const* menus = nullptr;
  zBitVec* allowed[ZMS_MAX_TITLES] = {};  // taken from the bar description; set_allowed swaps
  const unsigned char* colours = nullptr;
  zScreenArea* msg = nullptr;
  std::unique_ptr<zMenu> pulldown;
  int16_t pos[ZMS_MAX_TITLES] = {};
  int16_t width[ZMS_MAX_TITLES] = {};
  int16_t count = 0;
  int16_t current = 0;
  const char* const* titles = nullptr;
  const uint16_t* hotkeys = nullptr;
  const uint16_t* keys = nullptr;
  int16_t status = 0;  // 0, or 8 when a part could not be made

  zMenuSystem(const zMenSysSpec& desc, zScreenArea* msg);
  ~zMenuSystem() override;

  void repaint();
  void set_allowed(int title, zBitVec* set);
  void modify(int title, int highlight);
  int handler(zEvent& e, int buttons);
  int process_event(zEvent& e, int& buttons) override;
  int active_menu() const { return current; }
  // Opens pull-down title again on item (from 1), as after the help of an
  // item: the user goes on where F1 was pressed.
  void reopen(int title, int item);

private:
  void open(int j);
  void close();
};
