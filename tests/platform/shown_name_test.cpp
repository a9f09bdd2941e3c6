#include <gtest/gtest.h>

#include <string>

#include "platform/shown_name.h"

TEST(ShownName, ControlCharactersAndUtf8) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"DEFAULTV.K71", "DEFAULTV.K71"},
      {"a\nb\tc\x7f.k71", "a?b?c?.k71"},
      {"f\xC3\xBCnf\xE2\x82\xAC", "f\x81nf?"},       // u-umlaut 0x81; no euro sign
      {"\xC3\xA9\xC3\x9F\xC3\xB1", "\x82\xE1\xA4"},  // e-acute, sharp s, n-tilde
      {"\xE2\x98\xBA", "?"},                         // the smiley is a control byte to a printer
      {"\xC2\x85", "?"},                             // a C1 control
      {"\xC3", "?"},                                 // cut sequence
      {"\xC0\xAF", "??"},                            // overlong '/'
      {"\xED\xA0\x80", "???"},                       // surrogate
      {"\xF0\x9F\x98\x80x", "?x"},                   // a character code page 437 lacks
  };
  for (const Case& k : cases) {
    char out[64];
    size_t n = shown_name(k.name, out, sizeof out);
    EXPECT_EQ(std::string(out, n), k.shown) << k.name;
  }
  char small[4];
  EXPECT_EQ(shown_name("\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", small, sizeof small), 3u);  // cut by characters
  EXPECT_EQ(std::string(small), "\x81\x81\x81");
}

// Strings from outside on the terminal: nothing may reach it as a control
// sequence, in 7-bit (ESC) or 8-bit (C1) form, or through broken UTF-8.
TEST(ShownText, OnlyPrintableUtf8GoesOut) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Evil\x1b]0;pwned\x07"
       "Corp",
       "Evil?]0;pwned?Corp"},
      {"USB\xc2\x9b"
       "31mSerial",
       "USB?31mSerial"},  // CSI as a C1 character
      {"raw\x9b"
       "31m",
       "raw?31m"},  // and as a bare byte
      {"a\x7f"
       "b\tc",
       "a?b?c"},
      {"f\xC3\xBCnf \xE2\x82\xAC \xF0\x9F\x98\x80", "f\xC3\xBCnf \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC0\xAF|\xC3", "?|?"},  // one ? for each broken piece
      {"line\nnext", "line?next"},
  };
  for (const Case& k : cases) EXPECT_EQ(shown_text(k.in), k.out) << k.in;
  EXPECT_EQ(shown_text("line\nnext", true), "line\nnext");
}
