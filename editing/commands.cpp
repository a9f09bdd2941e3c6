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

int run_edit_command(int code) {
  switch (code) {
    case 0x201: edit_hardware(); return 1;
    case 0x202: edit_common(); return 1;
    case 0x203: edit_power_saving(); return 1;
    case 0x204: edit_dtmf(); return 1;
    case 0x205: edit_allocation(); return 1;
    case 0x206: edit_misc(); return 1;
    default: return 0;
  }
}
