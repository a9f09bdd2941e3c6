// A yes-or-no question with OK and CANCEL buttons.
#pragma once
#include <cstdint>
#include <memory>
#include "button.h"
#include "event.h"
#include "screen.h"

class zDecision : public zScreenArea, public zEventTarget {
public:
  std::unique_ptr<zButton> ok, cancel;
  int16_t status = 0;  // 0, or 8 when a part failed (shadows zScreenArea::status)
  int16_t len1 = 0;    // first line
  int16_t len2 = 0;    // second line, 0 when there is none

  zDecision(int row, int col, const char* text, const unsigned char* colours, int shadow);
  virtual ~zDecision();
  // Sets len1 and len2; the box width.
  int width(const char* text);
  // 1 yes, 0 no, -3 a timer or Ctrl-Break event (left in e); a click on OK
  // answers the number of clicks on it so far.
  int process_event(zEvent& e, int& buttons) override;
  // 1 for yes, else 0.  A decision that could not be drawn answers 0 at once.
  int choice();
};
