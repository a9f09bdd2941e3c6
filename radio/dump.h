// Hexadecimal view of the radio image, 256 bytes a page (Shift+F9).
#pragma once

void dump_data();
