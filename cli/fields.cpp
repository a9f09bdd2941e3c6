/*
 * Turns the decoded set-up into a flat list of fields and compares such lists. A visitor passes
 * over the model and copies each value out with its readable text already made, so a list stays as
 * it was when the model is next loaded. Comparison works on the stored values, and the readable
 * texts only go into the lines it gives back. Bits that belong to no field are found separately,
 * by trying out the encoder.
 */
#include "cli/fields.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/json.h"
#include "model/channel.h"
#include "model/fields.h"
#include "model/image.h"
#include "platform/cp437.h"
#include "platform/trim.h"

// The loop variable is unsigned so that bytes from 0x80 up do not turn negative. The bytes are
// appended by count, so u needs no terminator.
std::string cp437_text(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char u[4];
    size_t n = cp437_utf8(c, u);
    out.append(u, n);
  }
  return out;
}

std::string trimmed(const char* s) {
  std::string t = s;
  trim_end(t);
  // An all-blank text gives npos here, which substr would reject by throwing.
  size_t i = t.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : t.substr(i);
}

std::string real_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating NUL, so the end of the text comes from r.ptr.
  return std::string(buf, r.ptr);
}

std::string Field::where() const {
  char buf[64];
  if (array.empty()) return block + "." + key;
  if (records && records->elements == Elements::numbered) {
    // The label is itself a printf format that takes the 1-based number: index 11 prints as 12.
    std::snprintf(buf, sizeof buf, records->label, index + 1);
    return std::string(buf) + " " + key;
  }
  if (records) return std::string(text_of(records->values, index)) + " " + key;
  std::snprintf(buf, sizeof buf, "%s.%s[%d]", block.c_str(), array.c_str(), index);
  return buf;
}

std::string Field::json() const {
  switch (kind) {
    case INT: return std::to_string(num);
    case REAL: return real_text(real);
    default: return json_string(cp437_text_json(str));
  }
}

namespace {
// MHz to 10 Hz, the radio's resolution, without a binary tail
// (145.075, not 145.07500000000002).
std::string mhz_json(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string t = buf;
  // Zeros are cut only behind a decimal point: 145.07500 becomes 145.075, and 146.00000 becomes
  // "146." and then 146.
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  // A tiny negative value rounds to -0.00000, which is cut down to "-0".
  return t == "-0" ? "0" : t;
}

// Compares the table's address, not its contents, so a copy of ctcss_tab would not count as tones.
bool is_tone(const FieldInfo* info) { return info && info->values.texts == ctcss_tab; }
// A flag of the program's own ("no", "yes"), not a setting with names.
bool is_flag(const FieldInfo* info) {
  // The count is tested first because it guards the reads of texts[0] and texts[1].
  return info && info->values.count == 2 && std::strcmp(info->values.texts[0], "no") == 0 &&
         std::strcmp(info->values.texts[1], "yes") == 0;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> Field::json_members() const {
  std::vector<std::pair<std::string, std::string>> m;
  if (kind == REAL) {
    m.emplace_back(key, mhz_json(real));
  } else if (kind == TEXT) {
    std::string s = str;
    // A DTMF memory is held padded to its length with '-'.
    if (info && std::strcmp(info->name, "dtmf_code") == 0)
      while (!s.empty() && s.back() == '-') s.pop_back();
    m.emplace_back(key, json_string(cp437_text_json(s)));
  } else if (is_tone(info)) {
    // The table's texts are the tones in Hz; Off and codes without a tone are null.
    char* end = nullptr;
    const char* t = text_of(info->values, num, "");
    const double hz = std::strtod(t, &end);
    // strtod leaves end at t when the text holds no number, and that gives null instead of a false
    // 0 Hz.
    m.emplace_back(key, end != t && num != TONE_OFF ? mhz_json(hz) : "null");
    m.emplace_back(key + "_index", std::to_string(num));
  } else if (is_flag(info)) {
    // A flag has a value table too, so this branch must come before the general one, which would
    // give "yes" and an extra _index member.
    m.emplace_back(key, num ? "true" : "false");
  } else if (info && info->values.count) {
    m.emplace_back(key, json_string(trimmed(text_of(info->values, num))));
    m.emplace_back(key + "_index", std::to_string(num));
  } else {
    m.emplace_back(key, std::to_string(num));
  }
  return m;
}

bool Field::same_value(const Field& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case INT: return num == o.num;
    case REAL: return real == o.real;
    default: return str == o.str;
  }
}

namespace {

// What a person reads for a value, from the row's names, format and unit.
std::string value_text(const FieldInfo& info, const FieldValue& v) {
  char buf[64];
  switch (info.type) {
    case FieldType::real: std::snprintf(buf, sizeof buf, info.format, v.real); return buf;
    case FieldType::text: return cp437_text(v.shown);
    case FieldType::integer: break;
  }
  if (info.values.count) {
    std::string t = trimmed(text_of(info.values, v.num));
    // The unit goes only behind entries 1 to choices - 1; entry 0 and numbers from choices up stay
    // bare.
    return *info.unit && v.num > 0 && v.num < info.choices ? t + info.unit : t;
  }
  // The format in the row must suit the type of num * scale, since snprintf cannot check it.
  std::snprintf(buf, sizeof buf, info.format, v.num * info.scale);
  return buf;
}

class Collector : public FieldVisitor {
public:
  std::vector<Field> out;

  void field(const FieldPlace& at, const FieldInfo& info, const FieldInfo* records, const FieldValue& v) override {
    Field f;
    f.block = at.block;
    f.array = at.array;
    f.index = at.index;
    f.records = records;
    f.info = &info;
    // An array of plain values has no key of its own; its label names the element.
    bool element = info.count && !records;
    f.key = element ? "" : info.name;
    f.label = info.label;
    if (element) {
      char label[64];
      std::snprintf(label, sizeof label, info.label, at.index + 1);
      f.label = label;
    }
    f.kind = info.type == FieldType::real ? Field::REAL : info.type == FieldType::text ? Field::TEXT : Field::INT;
    f.num = v.num;
    f.real = v.real;
    // The raw text is kept for comparing and JSON, while value_text reads the shown form.
    f.str = v.raw;
    f.text = value_text(info, v);
    out.push_back(std::move(f));
  }
};

}  // namespace

std::vector<Field> collect_fields() {
  Collector c;
  visit_fields(c);
  // out is a member of c, not a local variable, so without the move the whole list would be
  // copied.
  return std::move(c.out);
}

// The image must hold EEPROM_SIZE bytes. The decoder works on a copy, so the caller's const image
// stays untouched. Whatever the model held before is lost, so a caller that still needs it must
// encode it first.
std::vector<Field> image_fields(const unsigned char* image) {
  reset_model();
  unsigned char copy[EEPROM_SIZE];
  std::memcpy(copy, image, sizeof copy);
  extract(copy);
  return collect_fields();
}

namespace {
std::string shown(const Field& f, const Field& other) {
  // Two values that read alike still differ: show the stored value too.
  return f.text == other.text ? f.text + " (" + f.json() + ")" : f.text;
}
}  // namespace

std::vector<std::string> field_changes(const std::vector<Field>& a, const std::vector<Field>& b) {
  std::vector<std::string> out;
  // Fields are paired by position alone, so both lists must come from the same visiting order; the
  // walk stops at the end of the shorter one.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].same_value(b[i])) continue;
    out.push_back(a[i].where() + " (" + a[i].label + "): " + shown(a[i], b[i]) + " -> " + shown(b[i], a[i]));
  }
  return out;
}

std::vector<int> unwritten_differences(const unsigned char* a, const unsigned char* b) {
  // The bits that come out as they went in, found by encoding an all-0 and
  // an all-1 image with the same objects.
  unsigned char zeros[EEPROM_SIZE], ones[EEPROM_SIZE];
  std::memset(zeros, 0x00, sizeof zeros);
  std::memset(ones, 0xFF, sizeof ones);
  // A bit the encoder sets comes out alike in both images and XORs to 0; one it leaves alone stays
  // 0 and 1 and XORs to 1. If it wrote only the low half of a byte, as 5, the pair would be 0x05
  // and 0xF5 and the mask 0xF0: 0x13 against 0x23 is then reported, 0x13 against 0x14 is not.
  format(zeros);
  format(ones);
  std::vector<int> at;
  for (int i = 0; i < static_cast<int>(EEPROM_SIZE); ++i)
    if ((a[i] ^ b[i]) & (zeros[i] ^ ones[i])) at.push_back(i);
  return at;
}

std::string unwritten_text(const std::vector<int>& at) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d byte%s the program does not write differ%s (they go to the radio as they are):",
                static_cast<int>(at.size()), at.size() == 1 ? "" : "s", at.size() == 1 ? "s" : "");
  std::string t = buf;
  // At most eight addresses are listed: with nine, the first eight are followed by " ...", while
  // the count in front still says 9.
  for (size_t i = 0; i < at.size() && i < 8; ++i) {
    std::snprintf(buf, sizeof buf, " 0x%03X", at[i]);
    t += buf;
  }
  return t + (at.size() > 8 ? " ..." : "");
}
