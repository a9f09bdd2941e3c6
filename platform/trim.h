// Trailing blanks cut off a text: names typed into fixed fields, tags and
// table texts padded to their columns.
#pragma once
#include <cstddef>
#include <string>

// Cuts the characters of blanks (a blank unless told) off the end of s.
void trim_end(std::string& s, const char* blanks = " ");
// The same for a NUL-terminated text, in place; answers its new length.
size_t trim_end(char* s);
