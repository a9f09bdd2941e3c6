// The program's menu bar data, as the menu tests drive it.
#pragma once
#include <cstdint>
#include "toolkit/bitvec.h"
#include "toolkit/menu.h"
#include "toolkit/mensys.h"

namespace menu_data {

// Colours are picked by position: the tests find [1] on plain text and frames, [2] on the
// highlighted item or open title, [3] on items the allowed set leaves out and [4] on hot letters.
inline const unsigned char menu_atr[6] = {0x01, 0x31, 0x13, 0x38, 0x34, 0};
inline const unsigned char main_atr[6] = {0x00, 0x71, 0x7F, 0x3E, 0x7F, 0};
inline const unsigned char msg_atr[6] = {0x00, 0x4F, 0x1F, 0x00, 0x00, 0};

// The leading space is part of a title's width. Each title takes its text length plus one column,
// so widths 7, 6, 7, 6 put the four at columns 0, 7, 13 and 20.
inline const char* const top_line[] = {" Files", " Edit", " Radio", " Help"};
inline const uint16_t tlab[] = {'F', 'C', 'R', 'H'};
inline const zMenuData mbar = {4, top_line, nullptr, tlab};

inline const char sep[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// Separators take item numbers too: "Print" is item 4 and "EXit" item 8, which the bar answers as
// 0x108. Adding or moving an entry shifts those codes, the allowed bits and the two arrays below.
inline const char* const file_opts[] = {"Open File", "Save File", sep, "Print", sep, "Configure", sep, "EXit"};
inline const char* const file_cmts[] = {"Retrieve screen data from disk",
                                        "Save screen data to disk",
                                        "",
                                        "Print Parameters",
                                        "",
                                        "Configure MOLA",
                                        "",
                                        "Return to DOS"};
// The low byte is the hot letter, the high byte its zero-based place in the text: 0x0100 | 'X'
// marks the second character of "EXit". Separators hold 0 and so have no hot letter.
inline const uint16_t file_hot[] = {'O', 'S', 0, 'P', 0, 'C', 0, 0x0100 | 'X'};
inline const zMenuData file_menu = {8, file_opts, file_cmts, file_hot};

inline const char* const data_opts[] = {"Hardware",           "Common",       "Power Saving", "DTMF",
                                        "Channel Allocation", "Miscellaneous"};
inline const char* const common_cmts[] = {"Hardware dependent data", "Common Data",
                                          "Power Saving parameters", "DTMF String for Auto Dialing",
                                          "Channel Allocation",      "Miscellaneous parameters/options"};
// 0x0841 is 'A' (0x41) at index 8, the ninth character of "Channel Allocation"; its first letter C
// already chooses "Common".
inline const uint16_t common_hot[] = {'H', 'C', 'P', 'D', 0x0841, 'M'};
inline const zMenuData data_menu = {6, data_opts, common_cmts, common_hot};

inline const char* const radio_opts[] = {"Upload", "Download"};
inline const char* const radio_cmts[] = {"Read data from radio", "Program radio with data"};
inline const uint16_t radio_hot[] = {'U', 'D'};
inline const zMenuData radio_menu = {2, radio_opts, radio_cmts, radio_hot};

inline const char* const help_opts[] = {"Info", "Other"};
inline const char* const help_cmts[] = {"Information on TIRA", "Help"};
inline const uint16_t help_hot[] = {'I', 'O'};
inline const zMenuData help_menu = {2, help_opts, help_cmts, help_hot};

inline const uint16_t initkeys[] = {0x2100, 0x1200, 0x1300, 0x2300};

}  // namespace menu_data
