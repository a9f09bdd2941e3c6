#include "editing/commands.h"
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/signal.h"

void edit_hardware() {
  hardware.edit();
  channels.draw_page();
}
void edit_common() { common.edit(); }
void edit_power_saving() { misc.psedit(); }
void edit_dtmf() { mola::signal.dtmf_edit(); }
void edit_allocation() { channels.edit_group(); }
void edit_misc() { misc.edit(); }
