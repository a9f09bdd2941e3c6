// The set-up as readable text: settings, groups, the channels in use.
#pragma once
#include <cstdio>

// From the decoded objects; name heads the text.
void write_setup_text(FILE* out, const char* name);
