// The frame of the main screen: main area, message line, menu bar and
// optional scroll bars.  source() is the main loop's single input point.
#pragma once
#include <cstdint>
#include <memory>
#include "toolkit/bitvec.h"
#include "toolkit/event.h"
#include "toolkit/mensys.h"
#include "toolkit/screen.h"
#include "toolkit/scroll.h"

class zTUI {
public:
  std::unique_ptr<zScreenArea> main;
  std::unique_ptr<zScreenArea> msg;
  std::unique_ptr<zMenuSystem> menus;
  std::unique_ptr<zScrollbar> vsb, hsb;  // or none
  const char* message = nullptr;
  int16_t status = 0;  // 0, or 8 when a part could not be made

  zTUI(const zScreenSpec& main, const zScreenSpec& msg, const zMenSysSpec& bar, const char* message,
       const zScrollSpec* vsb, const zScrollSpec* hsb);
  ~zTUI();
  zTUI(const zTUI&) = delete;
  zTUI& operator=(const zTUI&) = delete;

  // A command code (pull-down i from 0: (i + 1) * 256 + the pull-down's
  // answer), -2, -3, a scroll bar's answer, or -4 with the event in e.
  int source(zEvent& e, int& buttons, int restore);
  void set_allowed(int title, zBitVec* set);
  void setvsb(int percent);
  void sethsb(int percent);
  int getvsb();
  int gethsb();

private:
  void show_message();
};
