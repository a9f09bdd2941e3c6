// The parameter report: the radio's whole set-up as plain text for the
// printer on LPT1 or LPT2.
#pragma once
#include <cstdio>
#include <string>

// Files, Print: asks "Set up printer", shows "Printing ... please wait" and
// sends the report to LPT2 when lpt is nonzero, else LPT1.  While a print
// command runs on, the clock and keyboard stay alive and Esc ends it; a
// report that did not go out ends with "Printing cancelled".  Answers 1
// when the whole report went out.
int printout();
// Where the report went, as the message line says after it: the port and
// the device, file or command behind it.
std::string report_went();

// The wait while a print command runs: one poll of the console, then 0
// when Esc was pressed (other keys stay in the buffer).  print_wait is the
// one printout uses, replaceable by tests.
int print_wait_default(int fd);
extern int (*print_wait)(int fd);

// The report text from the decoded objects, with "\n" line ends.
void print_report(FILE* out);

// The report as it goes to the printer: every line end CR LF, as a text
// stream on the PC wrote it.  Answers a malloc'ed buffer (free it) and its
// length, or nullptr when memory ran out.
char* printer_text(size_t* len);
