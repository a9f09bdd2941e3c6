// A framed message of one or more lines, sized to its text.
#pragma once
#include <cstdint>
#include "event.h"
#include "screen.h"

class zNotice : public zScreenArea, public zEventTarget {
public:
  static int16_t maxw;  // longest line of the text last measured

  zNotice(int row, int col, const unsigned char* colours, const char* text, int shadow);
  virtual ~zNotice();
  // Lines + 2; sets maxw.
  static int howhigh(const char* text);
  // maxw + 4.
  static int howwide();
  int process_event(zEvent& e, int& buttons) override;
  // Until a key or a button press.
  void wait();
};
