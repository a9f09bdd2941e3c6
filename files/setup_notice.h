// What the check of a set-up finds in a data file just loaded, in a box
// to read: the file stays loaded, and Download asks again before sending.
#pragma once

// Nothing when the check finds nothing.
void setup_check_notice(const unsigned char* image, const char* name);
