/*
 * Maps the Edit menu's command codes to the dialogs of the global model objects. Each dialog runs
 * to its end before the call returns.
 */
#include "editing/commands.h"
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/signal.h"
#include "toolkit/command_codes.h"

void edit_hardware() {
  hardware.edit();
  channels.draw_page();
}
void edit_common() { common.edit(); }
void edit_power_saving() { misc.psedit(); }
// Qualified because plain signal is also the name of a C library function.
void edit_dtmf() { mola::signal.dtmf_edit(); }
void edit_allocation() { channels.edit_group(); }
void edit_misc() { misc.edit(); }

int run_edit_command(int code) {
  switch (code) {
    case CMD_HARDWARE: edit_hardware(); return 1;
    case CMD_COMMON: edit_common(); return 1;
    case CMD_POWER_SAVING: edit_power_saving(); return 1;
    case CMD_DTMF: edit_dtmf(); return 1;
    case CMD_ALLOCATION: edit_allocation(); return 1;
    case CMD_MISC: edit_misc(); return 1;
    default: return 0;
  }
}
