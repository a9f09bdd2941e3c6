// Every decoded field of a set-up as a flat list in a fixed order, with the
// program's own field names, a label and a readable value: what show prints,
// what --json nests, what diff compares.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct FieldInfo;

struct Field {
  enum Kind { INT, REAL, TEXT };

  std::string block;                   // top-level object: "hardware", "common", ..., "channels"
  std::string array;                   // "" for a plain field of the block; else "ch", "mem", "dtmf_code", ...
  int index = -1;                      // element of the array (0-based)
  std::string key;                     // field name inside the element; "" for an array of plain values
  const FieldInfo* records = nullptr;  // the table's row of the array of records, if in one
  const FieldInfo* info = nullptr;     // the field's own row
  std::string label;                   // what a person reads: "Squelch Level", "RX"
  Kind kind = INT;
  long num = 0;
  double real = 0.0;
  std::string str;   // TEXT: code page 437 bytes, NULs kept
  std::string text;  // readable value, UTF-8

  // Where the field is, for a person: "common.sq_level", "channel 12 rx",
  // "HOME tx", "DTMF  3".
  std::string where() const;
  // The stored value as JSON: the number, the double, the text.
  std::string json() const;
  // The members a script reads, as (key, JSON value): frequencies in MHz to
  // the radio's 10 Hz, tones in Hz (null for Off), a named value as its
  // name with its number under key + "_index", DTMF digits without the
  // padding.  One member with an empty key for an element of a plain array.
  std::vector<std::pair<std::string, std::string>> json_members() const;
  bool same_value(const Field& other) const;
};

// The fields of the decoded objects (hardware, common, control, misc,
// mrecall, signal, channels) as they are now.
std::vector<Field> collect_fields();

// The fields of an image decoded from the program's starting state; the
// decoded objects are left holding it.
std::vector<Field> image_fields(const unsigned char* image);
// One line per field whose value differs, "where (label): from -> to", as
// diff prints them.
std::vector<std::string> field_changes(const std::vector<Field>& from, const std::vector<Field>& to);

// Addresses where two encoded images differ in bits that the encoding
// passes through unchanged: bytes no field holds, which go to the radio as
// they came.
std::vector<int> unwritten_differences(const unsigned char* a, const unsigned char* b);
// "3 bytes the program does not write differ (...): 0x000 0x001 0x574".
std::string unwritten_text(const std::vector<int>& at);

// Names of the three special channel records.
extern const char* const mem_names[3];

// UTF-8 of code page 437 text; NUL shows as a blank.
std::string cp437_text(const std::string& s);
// A table text without its padding blanks.
std::string trimmed(const char* s);
// The shortest decimal that reads back as the same double.
std::string real_text(double v);
