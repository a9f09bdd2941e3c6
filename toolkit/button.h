// A framed clickable label.
#pragma once
#include <cstdint>
#include "event.h"
#include "screen.h"

class zButton : public zScreenArea, public zEventTarget {
public:
  int16_t clicks = 0;  // presses since the button was made

  zButton(int row, int col, const char* label, const unsigned char* colours, int highlighted, int save, int shadow);
  virtual ~zButton();
  int process_event(zEvent& e, int& buttons) override;
};
