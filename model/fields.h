// Every field of every block declared once: its name, its label, where its
// bits sit, what its values are called.  The block codecs walk the tables
// for their plain fields; show, JSON and diff walk them for every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class Channel;
class Channels;
class CommonParams;
class ControlParams;
class Hardware;
class MiscParams;
class MRParams;
class SignalParams;

// Who decodes and encodes a field.
enum class Codec : uint8_t {
  bits,       // the table walker reads and writes its bits
  bits_read,  // the walker reads them; the block writes them by a rule of its own, or never
  own,        // the block's own code: the field has rules of its own
  none,       // not held in the image
};

enum class FieldType : uint8_t { integer, real, text };

// The parameter dialogs that edit fields, so that a dialog reaches its
// fields through the rows rather than by a list of its own.
enum class Dialog : uint8_t { none, common_params, miscellaneous, power_saving };

// How the elements of an array of records are told apart.
enum class Elements : uint8_t { plain, numbered, named };

struct ValueTable {
  const char* const* texts = nullptr;
  int count = 0;
};
template <std::size_t N>
constexpr ValueTable value_table(const char* const (&texts)[N]) {
  return {texts, static_cast<int>(N)};
}
// Bounded look-up: an odd value never indexes past the table.
constexpr const char* text_of(ValueTable t, long index, const char* fallback = "?") {
  return index >= 0 && index < t.count ? t.texts[index] : fallback;
}

// A field's bits are bits shift .. shift + width - 1 of the big-endian number
// in the bytes from `byte` on, as many as they take; byte 0 is the image's
// first, or a record's for the fields of a channel record.
struct FieldInfo {
  const char* name = "";
  // What a person reads; for an array a format taking the element's number.
  const char* label = "";
  Codec codec = Codec::none;
  int byte = -1;
  int shift = 0;
  int width = 0;   // bits read
  int stored = 0;  // bits written; wider than `width` when a whole byte goes out
  bool is_signed = false;
  FieldType type = FieldType::integer;
  ValueTable values{};         // names of the values, by value
  int choices = 0;             // values a dialog offers; the names past them are of odd values
  const char* format = "%ld";  // text of a number (after `scale`) or of a real
  int scale = 1;
  const char* unit = "";  // after the name of a value that counts something (1 .. choices - 1)
  int count = 0;          // elements of an array, 0 for one value
  int stride = 0;         // bytes from one element to the next
  Elements elements = Elements::plain;
  bool numbered_only = false;  // held by channels 1..99, not by HOME and the VFOs
  Dialog dialog = Dialog::none;
  int item = 0;  // its item in that dialog, from 1

  constexpr FieldInfo with_values(ValueTable v, int offered = 0) const {
    FieldInfo f = *this;
    f.values = v;
    f.choices = offered ? offered : v.count;
    return f;
  }
  constexpr FieldInfo in_dialog(Dialog d, int n) const {
    FieldInfo f = *this;
    f.dialog = d;
    f.item = n;
    return f;
  }
  constexpr FieldInfo written_as(int bits) const {
    FieldInfo f = *this;
    f.stored = bits;
    return f;
  }
  constexpr FieldInfo shown(const char* fmt, int times = 1, const char* u = "") const {
    FieldInfo f = *this;
    f.format = fmt;
    f.scale = times;
    f.unit = u;
    return f;
  }
  constexpr FieldInfo as(FieldType t) const {
    FieldInfo f = *this;
    f.type = t;
    return f;
  }
  constexpr FieldInfo array(int n, int step, Elements e = Elements::plain) const {
    FieldInfo f = *this;
    f.count = n;
    f.stride = step;
    f.elements = e;
    return f;
  }
  constexpr FieldInfo signed_bits() const {
    FieldInfo f = *this;
    f.is_signed = true;
    return f;
  }
  constexpr FieldInfo only_numbered() const {
    FieldInfo f = *this;
    f.numbered_only = true;
    return f;
  }
  // The row of element i of an array.
  constexpr FieldInfo element(int i) const {
    FieldInfo f = *this;
    f.byte += i * stride;
    return f;
  }
  // Mask of the bits read, and of the bits written, within their number.
  constexpr uint64_t read_mask() const { return mask_of(width) << shift; }
  constexpr uint64_t stored_mask() const { return mask_of(stored) << shift; }
  constexpr int byte_count() const { return (shift + (stored > width ? stored : width) + 7) / 8; }

private:
  static constexpr uint64_t mask_of(int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }
};

// A field held and coded by its block's own code.
constexpr FieldInfo own_field(const char* name, const char* label, int byte, int shift, int width) {
  FieldInfo f;
  f.name = name;
  f.label = label;
  f.codec = Codec::own;
  f.byte = byte;
  f.shift = shift;
  f.width = width;
  f.stored = width;
  return f;
}
// A plain field: the walker reads and writes its bits.
constexpr FieldInfo bit_field(const char* name, const char* label, int byte, int shift, int width) {
  FieldInfo f = own_field(name, label, byte, shift, width);
  f.codec = Codec::bits;
  return f;
}
// A field the walker reads; its block writes it by a rule, or never.
constexpr FieldInfo read_field(const char* name, const char* label, int byte, int shift, int width) {
  FieldInfo f = own_field(name, label, byte, shift, width);
  f.codec = Codec::bits_read;
  return f;
}
// A field the image does not hold: it follows from others, or from nothing.
constexpr FieldInfo free_field(const char* name, const char* label) {
  FieldInfo f;
  f.name = name;
  f.label = label;
  return f;
}

// A value as show, JSON and diff see it.
struct FieldValue {
  long num = 0;
  double real = 0.0;
  std::string raw;    // text: code page 437 bytes as held, NULs kept
  std::string shown;  // text: what a person reads, still code page 437
};

// A field of block T: the table row and the way to its value.
template <class T>
struct BlockField {
  FieldInfo info;
  int16_t T::*member = nullptr;                             // a 16-bit field of the object
  FieldValue (*value)(const T&, int index) = nullptr;       // else its value, by its own code
  const Channel* (*record)(const T&, int index) = nullptr;  // an array of channel records
};

template <class T>
using FieldTable = std::span<const BlockField<T>>;

extern const FieldTable<Hardware> hardware_fields;
extern const FieldTable<CommonParams> common_fields;
extern const FieldTable<ControlParams> control_fields;
extern const FieldTable<MiscParams> misc_fields;
extern const FieldTable<MRParams> mrecall_fields;
extern const FieldTable<SignalParams> signal_fields;
extern const FieldTable<Channels> channels_fields;
extern const FieldTable<Channel> channel_fields;

// The field's number from the bytes at `base` (sign-extended when signed);
// fields of up to 64 bits.
long field_bits(const unsigned char* base, const FieldInfo& f);
// Merges a value into the field's bits with OR (the bytes were cleared).
// One-bit fields take any value other than 0 as 1.
void merge_field_bits(unsigned char* base, const FieldInfo& f, long value);
// Replaces the field's bits with a value, the other bits kept.
void store_field_bits(unsigned char* base, const FieldInfo& f, long value);

// The row of a field by name; null when the table has none.
template <class T>
constexpr const FieldInfo* field_named(FieldTable<T> table, const char* name) {
  for (const BlockField<T>& f : table) {
    int i = 0;
    while (f.info.name[i] && f.info.name[i] == name[i]) ++i;
    if (f.info.name[i] == name[i]) return &f.info;
  }
  return nullptr;
}

// The row a dialog's item edits; null when none does.
template <class T>
constexpr const BlockField<T>* dialog_row(FieldTable<T> table, Dialog d, int item) {
  for (const BlockField<T>& f : table)
    if (f.info.dialog == d && f.info.item == item) return &f;
  return nullptr;
}

// The walker's half of every block's extract and format: the plain fields.
template <class T>
void extract_plain_fields(T& obj, FieldTable<T> table, const unsigned char* base) {
  for (const BlockField<T>& f : table)
    if ((f.info.codec == Codec::bits || f.info.codec == Codec::bits_read) && f.member)
      obj.*f.member = static_cast<int16_t>(field_bits(base, f.info));
}
template <class T>
void format_plain_fields(const T& obj, FieldTable<T> table, unsigned char* base) {
  for (const BlockField<T>& f : table)
    if (f.info.codec == Codec::bits && f.member) merge_field_bits(base, f.info, obj.*f.member);
}

// Where one value sits in the walk: block, array ("" for a field of the
// block itself, else the array's name) and element.
struct FieldPlace {
  const char* block;
  const char* array;
  int index;
};

class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  // `array` is the row of the array of records the field's record belongs
  // to, or null.
  virtual void field(const FieldPlace& at, const FieldInfo& info, const FieldInfo* array, const FieldValue& v) = 0;
};

// Every field of the program-wide objects, block by block in the tables'
// order: hardware, common, control, misc, mrecall, signal, channels.
void visit_fields(FieldVisitor& visitor);
