/*
 * Lists the differences between two radio images as lines of text. Each image in turn is decoded
 * into the program-wide objects and the field table is walked over them, which gives two lists in
 * the same order to compare entry by entry. The objects are saved first and put back afterwards. A
 * second pass over the raw bytes finds differences that belong to no field.
 */
#include "radio/setup_diff.h"

#include <cstdio>
#include <cstring>

#include "model/chanaloc.h"
#include "model/common.h"
#include "model/control.h"
#include "model/fields.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/signal.h"
#include "platform/trim.h"

namespace {

// The decoded blocks, put back as they were when it goes: the images are
// decoded into the program-wide objects, which the screen shows.
class BlocksKept {
public:
  BlocksKept()
      : hw_(hardware), common_(common), control_(control), misc_(misc), signal_(mola::signal), mrecall_(mrecall) {
    std::memcpy(ch_, channels.ch, sizeof ch_);
    std::memcpy(mem_, channels.mem, sizeof mem_);
    std::memcpy(groups_, channels.group_size, sizeof groups_);
    // The destructor reads these six slots back by position, so both lists must keep the same
    // order.
    view_[0] = channels.top, view_[1] = channels.cursor, view_[2] = channels.cur_group;
    view_[3] = channels.left, view_[4] = channels.first, view_[5] = channels.last;
  }
  ~BlocksKept() {
    hardware = hw_, common = common_, control = control_, misc = misc_, mola::signal = signal_, mrecall = mrecall_;
    std::memcpy(channels.ch, ch_, sizeof ch_);
    std::memcpy(channels.mem, mem_, sizeof mem_);
    std::memcpy(channels.group_size, groups_, sizeof groups_);
    channels.top = view_[0], channels.cursor = view_[1], channels.cur_group = view_[2];
    channels.left = view_[3], channels.first = view_[4], channels.last = view_[5];
    mem_flag = 0;
  }
  // A copy would put the saved state back a second time when it goes.
  BlocksKept(const BlocksKept&) = delete;
  BlocksKept& operator=(const BlocksKept&) = delete;

private:
  Hardware hw_;
  CommonParams common_;
  ControlParams control_;
  MiscParams misc_;
  SignalParams signal_;
  MRParams mrecall_;
  Channel ch_[100];
  Channel mem_[3];
  int8_t groups_[GROUP_COUNT];
  int16_t view_[6];
};

// One field of one image: num, real and raw decide whether it differs, where and value only make
// up the line.
struct Shown {
  std::string where, value;
  long num;
  double real;
  std::string raw;
};

std::string trimmed(const char* s) {
  std::string t = s;
  trim_end(t);
  const size_t i = t.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : t.substr(i);
}

// A value as a person reads it, from the row's names, format and unit.
std::string value_text(const FieldInfo& info, const FieldValue& v) {
  char buf[64];
  switch (info.type) {
    case FieldType::real: std::snprintf(buf, sizeof buf, info.format, v.real); return buf;
    case FieldType::text: return v.shown;
    case FieldType::integer: break;
  }
  if (info.values.count) {
    std::string t = trimmed(text_of(info.values, v.num));
    // The unit follows a name only for numbers from 1 to choices - 1; 0 and anything from choices
    // up stand bare.
    return *info.unit && v.num > 0 && v.num < info.choices ? t + info.unit : t;
  }
  std::snprintf(buf, sizeof buf, info.format, v.num * info.scale);
  return buf;
}

const char* const record_names[3] = {"HOME", "VFO-A", "VFO-B"};

class Lister : public FieldVisitor {
public:
  std::vector<Shown> out;
  // Indexes count from 0 and the text from 1, so index 1 of "ch" reads "channel 2". For an array
  // without records the label is itself the format and takes the number; elsewhere it is printed
  // as plain text.
  void field(const FieldPlace& at, const FieldInfo& info, const FieldInfo* records, const FieldValue& v) override {
    char where[80];
    if (records && std::strcmp(at.array, "ch") == 0)
      std::snprintf(where, sizeof where, "channel %d %s", at.index + 1, info.label);
    else if (records && std::strcmp(at.array, "mem") == 0 && at.index >= 0 && at.index < 3)
      std::snprintf(where, sizeof where, "%s %s", record_names[at.index], info.label);
    else if (info.count && !records)
      std::snprintf(where, sizeof where, info.label, at.index + 1);
    else
      std::snprintf(where, sizeof where, "%s", info.label);
    out.push_back({where, value_text(info, v), v.num, v.real, v.raw});
  }
};

std::vector<Shown> fields_of(const unsigned char* image) {
  unsigned char copy[EEPROM_SIZE];
  std::memcpy(copy, image, sizeof copy);
  // This overwrites the program-wide objects, so a BlocksKept must be alive around the call, and
  // the values are copied out before the next image is decoded.
  extract(copy);
  Lister l;
  visit_fields(l);
  // A member is not moved by a plain return, hence the explicit move.
  return std::move(l.out);
}

}  // namespace

std::vector<std::string> setup_field_changes(const unsigned char* held, const unsigned char* sent) {
  std::vector<std::string> lines;
  {
    // The inner block ends this object's life, so the user's set-up is back before format runs
    // below.
    BlocksKept kept;
    const std::vector<Shown> a = fields_of(held);
    const std::vector<Shown> b = fields_of(sent);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      // The stored values are compared, not the texts, so a change too small for the display
      // format still counts.
      if (a[i].num == b[i].num && a[i].real == b[i].real && a[i].raw == b[i].raw) continue;
      lines.push_back(a[i].where + ": " + a[i].value + " -> " + b[i].value);
    }
  }
  // Bytes that reach the radio as they are: those the encoding passes
  // through unchanged (an all-0 and an all-1 image encoded alike show them).
  unsigned char zeros[EEPROM_SIZE] = {}, ones[EEPROM_SIZE];
  std::memset(ones, 0xFF, sizeof ones);
  // Both buffers get the same settings, so bits written from them cancel in the XOR. Were a byte
  // to end as 0x05 and 0xF5, the mask would be 0xF0 and only its high four bits would be compared.
  format(zeros);
  format(ones);
  int n = 0, first = -1;
  for (int i = 0; i < static_cast<int>(EEPROM_SIZE); ++i)
    if ((held[i] ^ sent[i]) & (zeros[i] ^ ones[i])) {
      if (first < 0) first = i;
      ++n;
    }
  if (n) {
    char line[80];
    // The "s" moves from noun to verb: "1 byte ... differs", "2 bytes ... differ".
    std::snprintf(line, sizeof line, "%d byte%s no setting holds differ%s, the first at 0x%03X", n, n == 1 ? "" : "s",
                  n == 1 ? "s" : "", first);
    lines.push_back(line);
  }
  return lines;
}
