/*
 * Holds the constant tables from which the main frame is built: the menu bar, its four menus, the
 * two screen areas and the default message. A menu is a set of parallel arrays with text, comment
 * and hot key at the same index, tied together with their count in a zMenuData. The bar's texts,
 * accept, menus and initkeys share one order, Files, Edit, Radio, Help, so a menu that moves must
 * move in each of them.
 */
#include "app/screen.h"
#include "files/config.h"
#include "platform/keycodes.h"

namespace {
const char* const top_line[] = {" Files", " Edit", " Radio", " Help"};
const uint16_t tlab[] = {'F', 'C', 'R', 'H'};

// Nine horizontal line characters, as wide as "Open File" and "Configure", the longest items.
#define LINE9 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
const char* const file_opts[] = {"Open File", "Save File", LINE9, "Print", LINE9, "Configure", LINE9, "EXit"};
const char* const file_cmts[] = {"Retrieve screen data from disk",
                                 "Save screen data to disk",
                                 "",
                                 "Print Parameters",
                                 "",
                                 "Configure MOLA",
                                 "",
                                 "Return to DOS"};
// The high byte matches the letter's position in the item text: X is at index 1 of "EXit". The
// separators have 0.
const uint16_t file_hot[] = {'O', 'S', 0, 'P', 0, 'C', 0, 0x0100 | 'X'};
#undef LINE9

const char* const data_opts[] = {"Hardware", "Common", "Power Saving", "DTMF", "Channel Allocation", "Miscellaneous"};
const char* const common_cmts[] = {"Hardware dependent data", "Common Data",
                                   "Power Saving parameters", "DTMF String for Auto Dialing",
                                   "Channel Allocation",      "Miscellaneous parameters/options"};
// The A is at index 8 of "Channel Allocation"; its first letter is already the key of "Common".
const uint16_t common_hot[] = {'H', 'C', 'P', 'D', 0x0800 | 'A', 'M'};

const char* const radio_opts[] = {"Upload", "Download"};
const char* const radio_cmts[] = {"Read data from radio", "Program radio with data"};
const uint16_t radio_hot[] = {'U', 'D'};

const char* const help_opts[] = {"Info", "Other"};
const char* const help_cmts[] = {"Information on TIRA", "Help"};
const uint16_t help_hot[] = {'I', 'O'};
}  // namespace

const zMenuData mbar = {4, top_line, nullptr, tlab};
const zMenuData file_menu = {8, file_opts, file_cmts, file_hot};
const zMenuData data_menu = {6, data_opts, common_cmts, common_hot};
const zMenuData radio_menu = {2, radio_opts, radio_cmts, radio_hot};
const zMenuData help_menu = {2, help_opts, help_cmts, help_hot};

// One bit for each item, lowest first: 0xAB sets bits 0, 1, 3, 5 and 7, the real items, and leaves
// the separators at 2, 4 and 6 clear.
zBitVec16 file_act(0xAB);
zBitVec16 com_act(0x3F);
zBitVec16 radio_act(0x03);
zBitVec16 help_act(0x03);

zBitVec* const accept[4] = {&file_act, &com_act, &radio_act, &help_act};
const zMenuData* const menus[4] = {&file_menu, &data_menu, &radio_menu, &help_menu};
const uint16_t initkeys[4] = {K_ALT_F, K_ALT_E, K_ALT_R, K_ALT_H};

const zMenSysSpec menu_spec = {&mbar, menu_atr, accept, menus, initkeys};
// The area starts at display row 1, so a label at its row 3 lines up with a value that disp_params
// writes at display row 4.
const zScreenSpec scr_spec = {1, 0, 23, 79, main_atr};
const zScreenSpec msg_spec = {24, 0, 1, 80, msg_atr};

const char* const default_message = " F1 for Help   F2 for Next Group                          F10 for Menus";
