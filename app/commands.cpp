/*
 * Carries out what the user picks in the menu bar. The command loop in kr710 passes a plain code
 * to run_command and one with CMD_HELP_FLAG set to menu_help. Both deal with the fixed menus here
 * and pass codes they don't know to the channel table's functions, so the Channels menu needs no
 * entries in this code.
 */
#include "app/commands.h"
#include <cstdio>
#include "app/configure.h"
#include "app/kr710.h"
#include "app/screen.h"
#include "editing/chan_commands.h"
#include "editing/commands.h"
#include "editing/help_link.h"
#include "editing/table_message.h"
#include "files/channel_list_commands.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "print/prnt.h"
#include "radio/clone.h"
#include "toolkit/notice.h"

namespace {

struct HelpEntry {
  int code, topic;
};
// Codes are stored with the help flag already set, so menu_help compares them as they arrive:
// 0x381, help on Upload, finds topic 18. Exit, Info and Other have no entry.
const HelpEntry help_table[] = {
    {CMD_HELP_FLAG | CMD_OPEN, 2},          {CMD_HELP_FLAG | CMD_SAVE, 3},
    {CMD_HELP_FLAG | CMD_PRINT, 4},         {CMD_HELP_FLAG | CMD_CONFIGURE, 5},
    {CMD_HELP_FLAG | CMD_HARDWARE, 7},      {CMD_HELP_FLAG | CMD_COMMON, 9},
    {CMD_HELP_FLAG | CMD_POWER_SAVING, 10}, {CMD_HELP_FLAG | CMD_DTMF, 11},
    {CMD_HELP_FLAG | CMD_ALLOCATION, 12},   {CMD_HELP_FLAG | CMD_MISC, 14},
    {CMD_HELP_FLAG | CMD_UNDO, 15},         {CMD_HELP_FLAG | CMD_REDO, 16},
    {CMD_HELP_FLAG | CMD_UPLOAD, 18},       {CMD_HELP_FLAG | CMD_DOWNLOAD, 19},
    {CMD_HELP_FLAG | CMD_COMPARE, 20},      {CMD_HELP_FLAG | CMD_IMPORT_LIST, 150},
    {CMD_HELP_FLAG | CMD_EXPORT_LIST, 151}, {CMD_HELP_FLAG | CMD_QUICK_SAVE, 152},
};

}  // namespace

// text is declared before the box, so it is still there when the box is destroyed at the end of
// the function.
void about_box() {
  char text[512];
  snprintf(text, sizeof text,
           "   MOLA Ver %s (%s)\n\n KR-710 Programming Software\n\n"
           "   Written by the MOLA programming team\n"
           "   KR Radio Works\n"
           "   Service Department\n"
           "   12 Harbour Road\n"
           "   Port Kestrel 4410\n"
           "\n"
           "   For service use with the KR-710 only.\n"
           "   Keep a copy of every set-up you program.",
           mola_version, "Jul  1 1997");
  zNotice box(6, 20, warning_atr, text, 1);
  box.wait();
}

void menu_help(int code) {
  for (const auto& h : help_table)
    if (h.code == code) {
      show_help_topic(h.topic);
      return;
    }
  // The flag is taken off first, because the table's codes are plain ones. A topic of 0 means
  // there is no help, and nothing is shown.
  if (int topic = table_command_topic(code & ~CMD_HELP_FLAG)) show_help_topic(topic);
}

// Only configure() can make the answer nonzero, which tells kr710 to return so that the main
// screen is built again. CMD_EXIT has no case here: kr710 itself asks about unsaved changes and
// leaves once this call is back.
int run_command(int code) {
  switch (code) {
    case CMD_OPEN: disc_load(); break;
    case CMD_SAVE: disc_save(); break;
    case CMD_QUICK_SAVE: disc_quick_save(); break;
    case CMD_IMPORT_LIST: import_channel_list(); break;
    case CMD_EXPORT_LIST: export_channel_list(); break;
    case CMD_PRINT:
      // The report is given only when printout() answers nonzero.
      if (printout()) table_say(report_went());
      break;
    case CMD_CONFIGURE: return configure();
    case CMD_UPLOAD: upload(); break;
    case CMD_DOWNLOAD: download(); break;
    case CMD_COMPARE: compare(); break;
    case CMD_INFO: about_box(); break;
    case CMD_OTHER: show_help_topic(1); break;
    case CMD_HARDWARE: edit_hardware(); break;
    case CMD_COMMON: edit_common(); break;
    case CMD_POWER_SAVING: edit_power_saving(); break;
    case CMD_DTMF: edit_dtmf(); break;
    case CMD_ALLOCATION: edit_allocation(); break;
    case CMD_MISC: edit_misc(); break;
    case CMD_UNDO: edit_undo(); break;
    case CMD_REDO: edit_redo(); break;
    default: run_table_command(code); break;
  }
  return 0;
}
