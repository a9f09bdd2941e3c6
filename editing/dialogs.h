// The parameter dialogs of the Edit menu and the group allocation dialog:
// their allowed-item sets and menu data, which live for the whole run.
#pragma once
#include "toolkit/bitvec.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

// The message line, the bottom screen row, for the dialogs' comments.
extern const zScreenSpec dialog_msg_spec;

extern zBitVec16 hardware_allowed;  // empty: the values are shown only
extern zBitVec16 common_allowed;
extern zBitVec16 psave_allowed;
extern zBitVec16 dtmf_allowed;
extern zBitVec16 misc_allowed;
extern zBitVec16 group_allowed;

extern const zMenuData hardware_menu;
extern const zMenuData common_menu;
extern const zMenuData psave_menu;
extern const zMenuData dtmf_menu;
extern const zMenuData misc_menu;
extern const zMenuData group_menu;
