// The field table: one row for every field of every block, in the blocks'
// declaration order, which is also the order show, JSON and diff list them.
#include <cstring>
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/common.h"
#include "model/control.h"
#include "model/fields.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/image_layout.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/signal.h"

namespace {

constexpr const char* yes_no[2] = {"no", "yes"};
constexpr const char* available_str[2] = {"not available", "available"};
constexpr const char* tx_mode_str[3] = {"own frequency", "follows RX and shift", "inhibited"};
// A two-bit field can hold 3, so the odd value has a text of its own and does not fall back to
// "?".
constexpr const char* tone_mode_str[4] = {"none", "encode", "encode and decode", "(3)"};
constexpr const char* raster_str[2] = {"5 kHz", "6.25 kHz"};

// A ValueTable only points at its texts, so the arrays behind it must have static storage, as
// these do.
constexpr ValueTable onoff = value_table(onoff_str);
constexpr ValueTable modes = value_table(available_str);
constexpr ValueTable mr_values = value_table(mr_str);
constexpr ValueTable yes = value_table(yes_no);

FieldValue int_value(long v) {
  FieldValue f;
  f.num = v;
  return f;
}
FieldValue real_value(double v) {
  FieldValue f;
  f.real = v;
  return f;
}
// Raw is the text as held, for exact comparison and output; shown is what a person reads.
FieldValue text_value(std::string raw, std::string shown) {
  FieldValue f;
  f.raw = std::move(raw);
  f.shown = std::move(shown);
  return f;
}

// Byte offsets from the start of the image, worked out at compile time; the rows below add to them
// for later bytes of the same area.
constexpr int HW = image_offset(IA_HARDWARE_VALUES);
constexpr int PS_ON = image_offset(IA_HARDWARE_PS_ON);
constexpr int MODES = image_offset(IA_MODE_ENABLES);
constexpr int MISC = image_offset(IA_MISC_VALUES);
constexpr int COMMON = image_offset(IA_COMMON_VALUES);
constexpr int SHARED = image_offset(IA_MISC_MRECALL_BITS);
constexpr int SQ = image_offset(IA_COMMON_SQ_LEVEL);

using H = Hardware;
// No row here has Codec::bits, so format_plain_fields writes nothing for this block;
// extract_plain_fields reads only injection and ps_on_time. The scale applies to the display
// alone: a held 20 shows as 100 ms.
constexpr BlockField<H> hardware_table[] = {
    {free_field("band", "Band").with_values(value_table(band_str)), &H::band},
    // The reference divider R, a count of 6.25 kHz steps.
    {own_field("xtal", "Ref Xtal", HW, 0, 13).as(FieldType::real).shown("%.2f MHz"), nullptr,
     [](const H& h, int) { return real_value(h.xtal); }},
    {free_field("first_if", "First IF").as(FieldType::real).shown("%.1f MHz"), nullptr,
     [](const H& h, int) { return real_value(h.first_if); }},
    {read_field("injection", "Local Offset", HW + 2, 6, 1).with_values(value_table(inj_side)), &H::injection},
    // Units of 5 ms.
    {read_field("ps_on_time", "Power Save On Time", PS_ON, 0, 6).shown("%ld ms", 5), &H::ps_on_time},
};

using C = CommonParams;
// The item numbers are positions in the dialog and need not follow the row order: beep is item 2
// though it comes after tone_lockout, item 3. dialog_row searches by number, so each must stay
// unique within its dialog. Where a count of choices is given, the dialog offers that many and the
// last name serves only to show an odd value.
constexpr BlockField<C> common_table[] = {
    {bit_field("lighting", "Lighting", COMMON, 5, 1).with_values(onoff).in_dialog(Dialog::common_params, 1),
     &C::lighting},
    {bit_field("tone_lockout", "Tone Lock Out", COMMON, 3, 2)
         .with_values(value_table(tone_str), TONE_LOCKOUT_CHOICES)
         .in_dialog(Dialog::common_params, 3),
     &C::tone_lockout},
    {bit_field("beep", "Beep", COMMON + 1, 7, 1).with_values(onoff).in_dialog(Dialog::common_params, 2), &C::beep},
    {bit_field("bell", "Bell", COMMON + 1, 6, 1).with_values(onoff).in_dialog(Dialog::common_params, 4), &C::bell},
    {bit_field("lock_status", "Lock Status", COMMON + 1, 5, 1).with_values(onoff).in_dialog(Dialog::common_params, 5),
     &C::lock_status},
    {bit_field("ptt_lock", "PTT Lock", COMMON + 1, 4, 1).with_values(onoff).in_dialog(Dialog::common_params, 6),
     &C::ptt_lock},
    {bit_field("key_lock", "Key Lock", COMMON + 1, 3, 1).with_values(onoff).in_dialog(Dialog::common_params, 7),
     &C::key_lock},
    {bit_field("dial_lock", "Dial Lock", COMMON + 1, 2, 1).with_values(onoff).in_dialog(Dialog::common_params, 8),
     &C::dial_lock},
    {bit_field("lamp_mode", "Lamp Mode", COMMON + 1, 0, 2)
         .with_values(value_table(lamp_str), LAMP_MODE_CHOICES)
         .in_dialog(Dialog::common_params, 9),
     &C::lamp_mode},
    // Read from the low four bits, written as the whole byte.
    {bit_field("sq_level", "Squelch Level", SQ, 0, 4).written_as(8).in_dialog(Dialog::common_params, 10), &C::sq_level},
};

using O = ControlParams;
// All five flags share one byte, bits 7 down to 3. Formatting merges them one by one and leaves
// bits 2 to 0 untouched.
constexpr BlockField<O> control_table[] = {
    {bit_field("vfo_a", "VFO-A", MODES, 7, 1).with_values(modes), &O::vfo_a},
    {bit_field("vfo_b", "VFO-B", MODES, 6, 1).with_values(modes), &O::vfo_b},
    {bit_field("mr_mode", "MR", MODES, 5, 1).with_values(modes), &O::mr_mode},
    {bit_field("m_tune", "M-Tune", MODES, 4, 1).with_values(modes), &O::m_tune},
    {bit_field("home_mode", "HOME", MODES, 3, 1).with_values(modes), &O::home_mode},
};

using M = MiscParams;
// The rows feed two dialogs, each with its own numbering from 1. The last two lie in the bytes at
// SHARED, which mrecall_table also uses: here bit 7 of the first and bit 5 of the second. A new
// row there must avoid the bits of both tables.
constexpr BlockField<M> misc_table[] = {
    {bit_field("apo_time", "Auto Power Off", MISC + 1, 6, 2)
         .with_values(value_table(apo_tab), APO_CHOICES)
         .in_dialog(Dialog::power_saving, 2),
     &M::apo_time},
    {bit_field("rx_save", "Receive Save Mode", MISC + 2, 0, 4)
         .with_values(value_table(rxsave_tab), RX_SAVE_CHOICES)
         .in_dialog(Dialog::power_saving, 3),
     &M::rx_save},
    {bit_field("tx_timer", "Tx Timeout Timer", MISC + 3, 0, 3)
         .with_values(value_table(tot_str), TX_TIMER_CHOICES)
         .shown("%ld", 1, " mins")
         .in_dialog(Dialog::power_saving, 1),
     &M::tx_timer},
    {bit_field("subfreq_display", "SUB Freq. Display", MISC, 7, 1)
         .with_values(onoff)
         .in_dialog(Dialog::miscellaneous, 1),
     &M::subfreq_display},
    {bit_field("scan_resume", "Scan Stop Resume", MISC + 1, 3, 1)
         .with_values(value_table(resume_str))
         .in_dialog(Dialog::miscellaneous, 2),
     &M::scan_resume},
    {bit_field("dtmf_mem_mode", "DTMF Memory Mode", MISC + 2, 7, 1)
         .with_values(onoff)
         .in_dialog(Dialog::miscellaneous, 4),
     &M::dtmf_mem_mode},
    {bit_field("mem_only", "Memory only Mode", MISC + 2, 6, 1).with_values(onoff).in_dialog(Dialog::miscellaneous, 5),
     &M::mem_only},
    {bit_field("dual_watch", "Dual Watch", MISC + 2, 5, 1).with_values(onoff).in_dialog(Dialog::miscellaneous, 6),
     &M::dual_watch},
    {bit_field("ani", "ANI Function", SHARED + 1, 5, 1)
         .with_values(value_table(ani_str))
         .in_dialog(Dialog::miscellaneous, 3),
     &M::ani},
    {bit_field("dtmf_seq_out", "DTMF Sequential Out", SHARED, 7, 1)
         .with_values(value_table(seq_str))
         .in_dialog(Dialog::miscellaneous, 7),
     &M::dtmf_seq_out},
};

using R = MRParams;
// Takes bits 4 to 0 of the first shared byte and bits 7 and 6 of the second. As formatting only
// ORs, this block and the misc block can write in either order, provided the bytes are cleared
// once before both and not between them.
constexpr BlockField<R> mrecall_table[] = {
    {bit_field("mr_skip", "SKIP", SHARED, 4, 1).with_values(mr_values), &R::mr_skip},
    {bit_field("mr_rev", "REV", SHARED, 3, 1).with_values(mr_values), &R::mr_rev},
    {bit_field("mr_scan", "SCAN", SHARED, 2, 1).with_values(mr_values), &R::mr_scan},
    {bit_field("mr_dual_watch", "Dual Watch", SHARED, 1, 1).with_values(mr_values), &R::mr_dual_watch},
    {bit_field("mr_hi_low", "HI/LOW", SHARED, 0, 1).with_values(mr_values), &R::mr_hi_low},
    {bit_field("mr_dtmf", "DTMF", SHARED + 1, 6, 1).with_values(mr_values), &R::mr_dtmf},
    {bit_field("mr_dtmf_mr", "DTMF MR", SHARED + 1, 7, 1).with_values(mr_values), &R::mr_dtmf_mr},
};

// Memory i's record; the tenth memory's comes first in the image.
using S = SignalParams;
// Each memory is 8 bytes, hence the width of 64 and the stride of 8. The row is an own field, so
// the plain walker passes over it and only the visitor uses its value function.
constexpr BlockField<S> signal_table[] = {
    {own_field("dtmf_code", "DTMF %2d", image_offset(IA_DTMF_MEMORIES), 0, 64)
         .as(FieldType::text)
         .array(DTMF_MEMORIES, 8),
     nullptr,
     [](const S& s, int i) {
       // The length is bounded because a code that fills all its digits need not end in a NUL.
       const char* code = s.dtmf_code[i];
       std::string digits(code, strnlen(code, DTMF_DIGITS));
       // The shown text stops at the first dash: "123-----" reads as 123, and a code of dashes
       // alone becomes "(empty)". Without a dash find returns npos and substr keeps the whole.
       std::string shown = digits.substr(0, digits.find('-'));
       return text_value(digits, shown.empty() ? "(empty)" : shown);
     }},
};

using L = Channels;
// Group sizes are signed bytes, so 0xFF would read as -1. The two record arrays have neither
// member nor value function: their record function makes visit_block go through channel_fields for
// each element. Their width covers a whole record, more than the 64 bits field_bits can take, so
// they must stay own fields.
constexpr BlockField<L> channels_table[] = {
    {own_field("group_size", "Group %d channels", image_offset(IA_GROUP_COUNTS), 0, 8)
         .signed_bits()
         .array(GROUP_COUNT, 1),
     nullptr, [](const L& c, int g) { return int_value(c.group_size[g]); }},
    {free_field("left", "Channels not in a group"), &L::left},
    {own_field("mem", "", image_offset(IA_SPECIAL_RECORDS), 0, 8 * CHANNEL_RECORD)
         .with_values(value_table(mem_names))
         .array(3, CHANNEL_RECORD, Elements::named),
     nullptr, nullptr, [](const L& c, int i) { return &c.mem[i]; }},
    {own_field("ch", "channel %d", image_offset(IA_CHANNEL_RECORDS), 0, 8 * CHANNEL_RECORD)
         .array(CHANNEL_COUNT, CHANNEL_RECORD, Elements::numbered),
     nullptr, nullptr, [](const L& c, int i) { return &c.ch[i]; }},
};

// Bytes within the 12-byte record.
using K = Channel;
// Byte offsets here count from the start of a record, not of the image. Tx and offset name the
// same word at byte 10, so neither can be a plain field: merging both would mix their bits.
// Tx_mode has a member but is an own field, as its single bit cannot hold three modes; the member
// serves the visitor, while the plain walker skips it by its codec.
constexpr BlockField<K> channel_table[] = {
    {own_field("rx", "RX", 8, 0, 16).as(FieldType::real).shown("%.5f"), nullptr,
     [](const K& c, int) { return real_value(c.rx); }},
    // The transmit-or-offset word holds the one or the other, by the shift.
    {own_field("tx", "TX", 10, 0, 16).as(FieldType::real).shown("%.5f"), nullptr,
     [](const K& c, int) { return real_value(c.tx); }},
    {own_field("offset", "Offset", 10, 0, 16).as(FieldType::real).shown("%.5f"), nullptr,
     [](const K& c, int) { return real_value(c.offset); }},
    {free_field("no_offset", "No offset").with_values(yes), &K::no_offset},
    // The bit is "transmit inhibited"; own frequency or following comes from the shift.
    {own_field("tx_mode", "TX mode", 0, 6, 1).with_values(value_table(tx_mode_str)), &K::tx_mode},
    {bit_field("enc", "Encode", 7, 0, 7).with_values(value_table(ctcss_tab)), &K::enc},
    {bit_field("dec", "Decode", 6, 0, 7).with_values(value_table(ctcss_tab)), &K::dec},
    {bit_field("tone_mode", "Tone mode", 1, 6, 2).with_values(value_table(tone_mode_str)), &K::tone_mode},
    {bit_field("power", "Power", 1, 4, 1).with_values(value_table(pwr_str)), &K::power},
    {bit_field("shift", "Shift", 1, 0, 2).with_values(value_table(rpt_str)), &K::shift},
    {bit_field("in_use", "In use", 0, 7, 1).with_values(yes), &K::in_use},
    // Read from every record, written for channels 1..99 only.
    {read_field("scan", "Scan mark", 2, 0, 1).with_values(yes), &K::scan},
    {bit_field("tag_shown", "Tag shown", 1, 5, 1).with_values(yes), &K::tag_shown},
    // Four 6-bit codes.
    {own_field("tag", "Tag", 3, 0, 24).as(FieldType::text).only_numbered(), nullptr,
     [](const K& c, int) {
       // Built with an explicit length: the four characters may include NULs, which are kept, and
       // no terminator is needed.
       std::string raw(c.tag, 4);
       return text_value(raw, raw);
     }},
    {bit_field("tx_raster", "TX raster", 0, 3, 1).with_values(value_table(raster_str)), &K::tx_raster},
    {bit_field("clock_shift", "Clock shift", 2, 1, 1).with_values(yes), &K::clock_shift},
    {bit_field("step", "Step", 0, 0, 3).with_values(value_table(step_str)), &K::step},
};

// Visits the rows of one block, the records of an array of records row by row.
template <class T>
void visit_block(FieldVisitor& v, const char* block, const T& obj, FieldTable<T> table) {
  // A row is one of three kinds, tested in this order: an array of records, an array of plain
  // values, or a single value. The record test must come first, since record arrays have a count
  // too but no value function to call.
  for (const BlockField<T>& f : table) {
    if (f.record) {
      for (int i = 0; i < f.info.count; ++i) {
        const Channel& rec = *f.record(obj, i);
        // HOME and the VFOs are named elements, and rows marked numbered_only, such as the tag,
        // are skipped for them.
        bool special = f.info.elements != Elements::numbered;
        for (const BlockField<Channel>& c : channel_fields) {
          if (special && c.info.numbered_only) continue;
          FieldValue val = c.member ? int_value(rec.*c.member) : c.value(rec, i);
          // The place names the array and element, c.info the field within the record, and f.info
          // the array itself, from which a visitor can label the record.
          v.field({block, f.info.name, i}, c.info, &f.info, val);
        }
      }
    } else if (f.info.count) {
      // An array row without records must have a value function; it is called here without a test.
      for (int i = 0; i < f.info.count; ++i) v.field({block, f.info.name, i}, f.info, nullptr, f.value(obj, i));
    } else {
      // A member, when given, takes precedence over the value function. Index -1 and an empty
      // array name mark a field of the block itself.
      FieldValue val = f.member ? int_value(obj.*f.member) : f.value(obj, 0);
      v.field({block, "", -1}, f.info, nullptr, val);
    }
  }
}

}  // namespace

// The spans only view the constexpr tables above and are themselves constant-initialized, so code
// running during static initialization in other sources can already use them.
const FieldTable<Hardware> hardware_fields{hardware_table};
const FieldTable<CommonParams> common_fields{common_table};
const FieldTable<ControlParams> control_fields{control_table};
const FieldTable<MiscParams> misc_fields{misc_table};
const FieldTable<MRParams> mrecall_fields{mrecall_table};
const FieldTable<SignalParams> signal_fields{signal_table};
const FieldTable<Channels> channels_fields{channels_table};
const FieldTable<Channel> channel_fields{channel_table};

// Gathers the bytes high byte first, then masks and shifts. A 13-bit field at shift 0 takes two
// bytes: 0x2A 0x05 make 0x2A05, and the mask 0x1FFF leaves 0x0A05, or 2565.
long field_bits(const unsigned char* base, const FieldInfo& f) {
  uint64_t n = 0;
  for (int i = 0; i < f.byte_count(); ++i) n = n << 8 | base[f.byte + i];
  uint64_t v = (n & f.read_mask()) >> f.shift;
  long value = static_cast<long>(v);
  // With the top bit set, the value drops by two to the width: eight bits of 0xFF become 255 - 256
  // = -1. The test of the width keeps the shift below 64, where it would be undefined.
  if (f.is_signed && f.width < 64 && (v >> (f.width - 1)) & 1) value -= static_cast<long>(uint64_t{1} << f.width);
  return value;
}

namespace {
// The bytes are walked from the last, which holds the lowest bits.
void put_bits(unsigned char* base, const FieldInfo& f, uint64_t bits, bool replace) {
  // The mask moves along with the bits, eight places a byte, so each pass sees the part belonging
  // to its own byte. Bits outside the mask survive either way; those inside are cleared first only
  // when replacing.
  uint64_t mask = f.stored_mask();
  for (int i = f.byte_count() - 1; i >= 0; --i, bits >>= 8, mask >>= 8) {
    unsigned char& b = base[f.byte + i];
    unsigned kept = replace ? b & ~mask & 0xFF : b;
    b = static_cast<unsigned char>(kept | (bits & mask & 0xFF));
  }
}
uint64_t bits_of(const FieldInfo& f, long value) {
  // Goes by the bits written, not those read. Any nonzero value sets a one-bit field, where
  // masking alone would turn 2 into 0.
  uint64_t v = f.stored == 1 ? (value != 0) : static_cast<uint64_t>(value);
  // The mask drops what does not fit, so an oversized value cannot spill into a neighbouring
  // field: 5 in two bits at shift 6 is 0x140, cut to 0x40, and is held as 1.
  return v << f.shift & f.stored_mask();
}
}  // namespace

// The field's bits must be zero beforehand: merging 1 over a held 2 would leave 3.
void merge_field_bits(unsigned char* base, const FieldInfo& f, long value) {
  put_bits(base, f, bits_of(f, value), false);
}

// Needs no clearing first, so it suits changing one field in bytes that already hold data.
void store_field_bits(unsigned char* base, const FieldInfo& f, long value) {
  put_bits(base, f, bits_of(f, value), true);
}

// Reads the live program-wide objects, not an image, so the values are those held at the time of
// the call. The signal object is qualified because the C library also has a function of that name.
void visit_fields(FieldVisitor& v) {
  visit_block(v, "hardware", hardware, hardware_fields);
  visit_block(v, "common", common, common_fields);
  visit_block(v, "control", control, control_fields);
  visit_block(v, "misc", misc, misc_fields);
  visit_block(v, "mrecall", mrecall, mrecall_fields);
  visit_block(v, "signal", mola::signal, signal_fields);
  visit_block(v, "channels", channels, channels_fields);
}
