// The value texts of channel lists: fixed-point numbers without the
// locale's say, tones, steps and tags.
#pragma once
#include <cstdint>
#include <string>

// Units of 10^-decimals (Hz for MHz with 6 decimals).  false for anything
// but an optional sign, digits and one point, and for more decimals than
// given unless they are zeros.  Blanks around the number are allowed.
bool parse_fixed(const std::string& text, int decimals, int64_t* units);
// units / 10^decimals with exactly that many decimals, e.g. "145.500000".
std::string fixed_text(int64_t units, int decimals);

// A frequency in MHz as Hz, rounded.
int64_t mhz_to_hz(double mhz);
// "145.500000"
std::string mhz_text(double mhz);

// Index into ctcss_tab of a tone given in tenths of Hz, -1 if the radio
// has no such tone.
int tone_index(int64_t tenths_hz);
// "88.5" for an index 0..38.
std::string tone_text(int index);

// A power in watts, "5W", "0.5 w", "50W", as milliwatts; false for
// anything else (the unit is required).
bool parse_watts(const std::string& text, int64_t* mw);
// "2", "1.5": milliwatts as watts without trailing zeros.
std::string watts_text(int64_t mw);

// Step index 0..6 of a step in Hz, -1 if the radio has no such step.
int step_index(int64_t hz);
// "12.50": the step in kHz.
std::string step_text(int index);

// The tag as UTF-8, trailing blanks dropped; tag characters that are code
// page 437 symbols become their Unicode look-alikes.
std::string tag_to_name(const char* tag);
// The code page 437 character of one UTF-8 character at text[*pos], moving
// *pos past it; 0 for a character that has none (and for a broken byte).
unsigned char name_char(const std::string& text, size_t* pos);

// printf into a string (report texts are short).
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Blanks and tabs around the text removed.
std::string trim(const std::string& s);
// Equal regardless of the case of ASCII letters.
bool same_word(const std::string& a, const char* b);
