// The parameter report: the radio's whole set-up as plain text for the
// printer on LPT1 or LPT2.
#pragma once
#include <cstdio>

// Files, Print: asks "Set up printer", shows "Printing ... please wait" and
// sends the report to LPT2 when lpt is nonzero, else LPT1.
void printout();

// The report text from the decoded objects, with "\n" line ends.
void print_report(FILE* out);

// The report as it goes to the printer: every line end CR LF, as a text
// stream on the PC wrote it.  Answers a malloc'ed buffer (free it) and its
// length, or nullptr when memory ran out.
char* printer_text(size_t* len);
