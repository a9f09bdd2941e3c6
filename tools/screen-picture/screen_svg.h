// The 80x25 cells of the console, character and attribute, as an SVG
// picture in the PC's sixteen colours.
#pragma once
#include <cstdio>

// cells[row * cols + col] holds attribute << 8 | code page 437 character.
// Answers 1 when the whole picture was written.
int write_screen_svg(FILE* out, const unsigned short* cells, int rows, int cols);
