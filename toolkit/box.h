// A screen area with a frame; later output lands in the interior.
#pragma once
#include "screen.h"

class zBox : public zScreenArea {
public:
  zBox(int row, int col, int height, int width, const unsigned char* colours, int shadow);
  zBox(const zScreenSpec& at, int shadow);
  virtual ~zBox();
  void title(const char* s);

private:
  void frame(const unsigned char* colours);
};
