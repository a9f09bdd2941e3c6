// What a download would change in a radio, field by field, for the screen:
// the field table walked over two images, the set-up on the screen left as
// it was.
#pragma once
#include <string>
#include <vector>

// One code page 437 line per field whose value differs between the image
// held (the radio's) and the one to send: "channel 2 RX: 145.55000 ->
// 145.50000"; then one line for bytes no field holds, when such differ.
std::vector<std::string> setup_field_changes(const unsigned char* held, const unsigned char* sent);
