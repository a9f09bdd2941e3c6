/*
 * Describes the main screen as tables: the menu bar, its five pull-down menus, the screen areas
 * and the default message. kr710 hands scr_spec, msg_spec, menu_spec and default_message to the
 * zTUI it builds, and gets a choice back as menu number x 0x100 plus item number. Position is
 * therefore meaning: moving or adding a line shifts the codes after it, and the codes in
 * app/command_codes.h must follow. Within a menu, the texts, comments, hot keys and active bits
 * belong together by index.
 */
#include "app/screen.h"
#include "toolkit/colour_sets.h"
#include "platform/keycodes.h"

namespace {
// The order gives the menu numbers, Files 1 to Channels 5, and must be the same in accept, menus
// and initkeys.
const char* const top_line[] = {" Files", " Edit", " Radio", " Help", " Channels"};
const uint16_t tlab[] = {'F', 'C', 'R', 'H', 'C'};

// A separator as wide as the menu's longest item.
#define LINE "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
// Separators take up item numbers too. Import channel list is the fifth line, after one separator,
// which makes its code 0x105; EXit is the twelfth, 0x10C.
const char* const file_opts[] = {"Open File",
                                 "Save File",
                                 "Quick Save      Ctrl+S",
                                 LINE,
                                 "Import channel list...",
                                 "Export channel list...",
                                 LINE,
                                 "Print",
                                 LINE,
                                 "Configure",
                                 LINE,
                                 "EXit"};
// Separators have an empty comment here to keep the later comments beside their items.
const char* const file_cmts[] = {"Retrieve screen data from disk",
                                 "Save screen data to disk",
                                 "Save screen data to its own file, without asking",
                                 "",
                                 "Take channels from a CSV channel list",
                                 "Write the channels in use as a CSV channel list",
                                 "",
                                 "Print Parameters",
                                 "",
                                 "Configure MOLA",
                                 "",
                                 "Return to DOS"};
// The low byte is the hot key in upper case, the high byte the place of that letter in the item's
// text, counted from 0. EXit uses the X at place 1, as Export already has E. A separator has 0.
const uint16_t file_hot[] = {'O', 'S', 'Q', 0, 'I', 'E', 0, 'P', 0, 'C', 0, 0x0100 | 'X'};
#undef LINE

#define LINE18 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
// Undo and Redo come after the separator at item 7, so their codes are 0x208 and 0x209.
const char* const data_opts[] = {"Hardware",           "Common",        "Power Saving", "DTMF",
                                 "Channel Allocation", "Miscellaneous", LINE18,         "Undo        Ctrl+U",
                                 "Redo        Ctrl+R"};
#undef LINE18
const char* const common_cmts[] = {"Hardware dependent data",
                                   "Common Data",
                                   "Power Saving parameters",
                                   "DTMF String for Auto Dialing",
                                   "Channel Allocation",
                                   "Miscellaneous parameters/options",
                                   "",
                                   "Undo the last change to the set-up",
                                   "Make the change undone last again"};
// Common has C already, so Channel Allocation takes the A at place 8, after "Channel" and the
// blank.
const uint16_t common_hot[] = {'H', 'C', 'P', 'D', 0x0800 | 'A', 'M', 0, 'U', 'R'};

const char* const radio_opts[] = {"Upload", "Download", "Compare"};
const char* const radio_cmts[] = {"Read data from radio", "Program radio with data",
                                  "Show what a Download would change in the radio"};
// These letters all stand first in their items, so the high byte stays 0.
const uint16_t radio_hot[] = {'U', 'D', 'C'};

// 23 wide, as the items below are padded to that width to line up their key names at the right
// edge.
#define LINE23 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
const char* const chan_opts[] = {"Insert Channel      Ins",
                                 "Delete Channel      Del",
                                 "Move Up          Ctrl+P",
                                 "Move Down        Ctrl+N",
                                 LINE23,
                                 "Cut              Ctrl+X",
                                 "Copy             Ctrl+K",
                                 "Paste            Ctrl+V",
                                 "Copy Group       Ctrl+W",
                                 LINE23,
                                 "Mark                 F5",
                                 "Mark All         Ctrl+E",
                                 "Set Marked...        F6",
                                 LINE23,
                                 "Go to Channel    Ctrl+G",
                                 "Find...              F7",
                                 "Find Next            F8",
                                 "Previous Group Shift+F2"};
#undef LINE23
// Eighteen entries, one for each line of chan_opts, with empty ones at items 5, 10 and 14.
const char* const chan_cmts[] = {"Insert an empty channel at the cursor; its group grows by one",
                                 "Delete the marked channels, or the one at the cursor",
                                 "Move the channel at the cursor up within its group",
                                 "Move the channel at the cursor down within its group",
                                 "",
                                 "Cut the marked channels, or the one at the cursor",
                                 "Copy the marked channels, or the one at the cursor",
                                 "Paste the cut or copied channels at the cursor",
                                 "Copy every channel of the group shown",
                                 "",
                                 "Mark or unmark the channel at the cursor",
                                 "Mark every channel of the group shown, or unmark them all",
                                 "Set PWR, scan, step, clock shift, a tone or the shift for the marked",
                                 "",
                                 "Show the channel of a number you type",
                                 "Find a channel by frequency or tag",
                                 "Find the next channel like the last one found",
                                 "Show the previous group that has channels"};
// No letter is used twice in this menu, which is why many items use a later one: Move Down has the
// w at place 7, Previous Group the v at place 3. The letter is given in upper case even where the
// text has it in lower case.
const uint16_t chan_hot[] = {'I',          'D',         0x0500 | 'U', 0x0700 | 'W', 0,   'C', 0x0100 | 'O', 'P',
                             0x0500 | 'G', 0,           'M',          0x0500 | 'A', 'S', 0,   0x0300 | 'T', 'F',
                             0x0500 | 'N', 0x0300 | 'V'};

const char* const help_opts[] = {"Info", "Other"};
const char* const help_cmts[] = {"Information on TIRA", "Help"};
const uint16_t help_hot[] = {'I', 'O'};
}  // namespace

// The bar's own entries have no comments, hence the nullptr. The count at the head of each of
// these tables must equal the length of its arrays.
const zMenuData mbar = {5, top_line, nullptr, tlab};
const zMenuData file_menu = {12, file_opts, file_cmts, file_hot};
const zMenuData data_menu = {9, data_opts, common_cmts, common_hot};
const zMenuData radio_menu = {3, radio_opts, radio_cmts, radio_hot};
const zMenuData help_menu = {2, help_opts, help_cmts, help_hot};
const zMenuData chan_menu = {18, chan_opts, chan_cmts, chan_hot};

// Bit 0 stands for item 1. 0xAB7 has bits 3, 6, 8 and 10 clear, which are the separators at items
// 4, 7, 9 and 11. A new line in the menu needs its bit put in and the later bits moved up.
zBitVec16 file_act(0xAB7);
// All nine items but the separator: 0x1BF has only bit 6 clear among its nine bits, which is item
// 7.
zBitVec16 com_act(0x1BF);
zBitVec16 radio_act(0x03);
zBitVec16 help_act(0x03);
// Every item but the three separator lines (5, 10 and 14).
zBitVec32 chan_act(0x3DDEF);

// Pointers to the base type, because the Channels menu's 18 items need a 32-bit vector while the
// others fit in 16 bits.
zBitVec* const accept[5] = {&file_act, &com_act, &radio_act, &help_act, &chan_act};
const zMenuData* const menus[5] = {&file_menu, &data_menu, &radio_menu, &help_menu, &chan_menu};
// The Alt keys that open the menus, in the order of the bar: Alt+E is second, for Edit.
const uint16_t initkeys[5] = {K_ALT_F, K_ALT_E, K_ALT_R, K_ALT_H, K_ALT_C};

const zMenSysSpec menu_spec = {&mbar, menu_atr, accept, menus, initkeys};
// The main area starts at row 1, below the menu bar, and ends at row 23; the message line has row
// 24, the last of the 25. Changing one of these specs means checking the other.
const zScreenSpec scr_spec = {1, 0, 23, 79, main_atr};
const zScreenSpec msg_spec = {24, 0, 1, 80, msg_atr};

// Names the keys that work while no menu is open. The F1 and F2 named here are handled in kr710's
// loop, so the text must change with them.
const char* const default_message = " F1 for Help   F2 for Next Group                          F10 for Menus";
