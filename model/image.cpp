#include "model/image.h"
#include <cstring>
#include "model/image_layout.h"
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/setup.h"
#include "model/signal.h"

// Defined here, in this order, so that they are built in this order.
Hardware hardware;
Channels channels;
CommonParams common;
ControlParams control;
MiscParams misc;
namespace mola {
SignalParams signal;
}
MRParams mrecall;

void extract(unsigned char* image) {
  hardware.extract(image);
  common.extract(image);
  channels.extract(image);
  control.extract(image);
  mola::signal.extract(image);
  mrecall.extract(image);
  misc.extract(image);
}

void format(unsigned char* image) {
  // The blocks merge their bits with OR, so their ranges are cleared first;
  // bits no block writes inside these ranges end up 0.
  for (const ImageArea& a : image_areas)
    if (a.cleared) std::memset(image + a.offset, 0, static_cast<std::size_t>(a.length));

  hardware.format(image);
  common.format(image);
  channels.format(image);
  control.format(image);
  mola::signal.format(image);
  mrecall.format(image);
  misc.format(image);
}

void reset_blocks() {
  hardware = Hardware();
  channels = Channels();
  common = CommonParams();
  control = ControlParams();
  misc = MiscParams();
  mola::signal = SignalParams();
  mrecall = MRParams();
  mem_flag = 0;
}

void reset_model() { setup.reset(); }
