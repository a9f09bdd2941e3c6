#include "cli/fields.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "cli/json.h"
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/names.h"
#include "model/signal.h"
#include "platform/cp437.h"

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
  while (!t.empty() && t.back() == ' ') t.pop_back();
  size_t i = t.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : t.substr(i);
}

std::string real_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Field::where() const {
  char buf[64];
  if (array.empty()) return block + "." + key;
  if (array == "ch") {
    std::snprintf(buf, sizeof buf, "channel %d %s", index + 1, key.c_str());
    return buf;
  }
  if (array == "mem") return std::string(index >= 0 && index < 3 ? mem_names[index] : "?") + " " + key;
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

bool Field::same_value(const Field& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case INT: return num == o.num;
    case REAL: return real == o.real;
    default: return str == o.str;
  }
}

namespace {

const char* const yes_no[2] = {"no", "yes"};
const char* const available_str[2] = {"not available", "available"};
const char* const tx_mode_str[3] = {"own frequency", "follows RX and shift", "inhibited"};
const char* const tone_mode_str[4] = {"none", "encode", "encode and decode", "(3)"};
const char* const raster_str[2] = {"5 kHz", "6.25 kHz"};

class Collector {
public:
  std::vector<Field> out;
  std::string block, array;
  int index = -1;

  void in(const char* b) {
    block = b;
    array.clear();
    index = -1;
  }
  void element(const char* a, int i) {
    array = a;
    index = i;
  }

  Field& add(const char* key, const char* label, Field::Kind kind, const std::string& text) {
    Field f;
    f.block = block;
    f.array = array;
    f.index = index;
    f.key = key;
    f.label = label;
    f.kind = kind;
    f.text = text;
    out.push_back(f);
    return out.back();
  }
  void num(const char* key, const char* label, long v, const std::string& text) {
    add(key, label, Field::INT, text).num = v;
  }
  template <std::size_t N>
  void named(const char* key, const char* label, int v, const char* const (&table)[N]) {
    num(key, label, v, trimmed(text_of(table, v)));
  }
  void count(const char* key, const char* label, long v) { num(key, label, v, std::to_string(v)); }
  void real(const char* key, const char* label, double v, const char* fmt) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    add(key, label, Field::REAL, buf).real = v;
  }
  void text(const char* key, const char* label, const std::string& raw, const std::string& shown) {
    add(key, label, Field::TEXT, shown).str = raw;
  }
};

std::string tone(int index) { return trimmed(text_of(ctcss_tab, index, "?")); }

void channel_fields(Collector& c, const Channel& ch, bool special) {
  c.real("rx", "RX", ch.rx, "%.5f");
  c.real("tx", "TX", ch.tx, "%.5f");
  c.real("offset", "Offset", ch.offset, "%.5f");
  c.named("no_offset", "No offset", ch.no_offset, yes_no);
  c.named("tx_mode", "TX mode", ch.tx_mode, tx_mode_str);
  c.num("enc", "Encode", ch.enc, tone(ch.enc));
  c.num("dec", "Decode", ch.dec, tone(ch.dec));
  c.named("tone_mode", "Tone mode", ch.tone_mode, tone_mode_str);
  c.named("power", "Power", ch.power, pwr_str);
  c.named("shift", "Shift", ch.shift, rpt_str);
  c.named("in_use", "In use", ch.in_use, yes_no);
  c.named("scan", "Scan mark", ch.scan, yes_no);
  c.named("tag_shown", "Tag shown", ch.tag_shown, yes_no);
  // The special records carry no tag.
  if (!special) {
    std::string raw(ch.tag, 4);
    c.text("tag", "Tag", raw, cp437_text(raw));
  }
  c.named("tx_raster", "TX raster", ch.tx_raster, raster_str);
  c.named("clock_shift", "Clock shift", ch.clock_shift, yes_no);
  c.named("step", "Step", ch.step, step_str);
}

std::string dtmf_shown(const char* code) {
  std::string s(code, strnlen(code, DTMF_DIGITS));
  size_t dash = s.find('-');
  if (dash != std::string::npos) s.erase(dash);
  return s.empty() ? "(empty)" : s;
}

std::string minutes(int tx_timer) {
  std::string t = trimmed(text_of(tot_str, tx_timer));
  return tx_timer > 0 && tx_timer < TX_TIMER_CHOICES ? t + " mins" : t;
}

}  // namespace

std::vector<Field> collect_fields() {
  Collector c;
  char buf[64];

  c.in("hardware");
  c.named("band", "Band", hardware.band, band_str);
  c.real("xtal", "Ref Xtal", hardware.xtal, "%.2f MHz");
  c.real("first_if", "First IF", hardware.first_if, "%.1f MHz");
  c.named("injection", "Local Offset", hardware.injection, inj_side);
  std::snprintf(buf, sizeof buf, "%d ms", hardware.ps_on_time * 5);
  c.num("ps_on_time", "Power Save On Time", hardware.ps_on_time, buf);

  c.in("common");
  c.named("lighting", "Lighting", common.lighting, onoff_str);
  c.named("tone_lockout", "Tone Lock Out", common.tone_lockout, tone_str);
  c.named("beep", "Beep", common.beep, onoff_str);
  c.named("bell", "Bell", common.bell, onoff_str);
  c.named("lock_status", "Lock Status", common.lock_status, onoff_str);
  c.named("ptt_lock", "PTT Lock", common.ptt_lock, onoff_str);
  c.named("key_lock", "Key Lock", common.key_lock, onoff_str);
  c.named("dial_lock", "Dial Lock", common.dial_lock, onoff_str);
  c.named("lamp_mode", "Lamp Mode", common.lamp_mode, lamp_str);
  c.count("sq_level", "Squelch Level", common.sq_level);

  c.in("control");
  c.named("vfo_a", "VFO-A", control.vfo_a, available_str);
  c.named("vfo_b", "VFO-B", control.vfo_b, available_str);
  c.named("mr_mode", "MR", control.mr_mode, available_str);
  c.named("m_tune", "M-Tune", control.m_tune, available_str);
  c.named("home_mode", "HOME", control.home_mode, available_str);

  c.in("misc");
  c.named("apo_time", "Auto Power Off", misc.apo_time, apo_tab);
  c.named("rx_save", "Receive Save Mode", misc.rx_save, rxsave_tab);
  c.num("tx_timer", "Tx Timeout Timer", misc.tx_timer, minutes(misc.tx_timer));
  c.named("subfreq_display", "SUB Freq. Display", misc.subfreq_display, onoff_str);
  c.named("scan_resume", "Scan Stop Resume", misc.scan_resume, resume_str);
  c.named("dtmf_mem_mode", "DTMF Memory Mode", misc.dtmf_mem_mode, onoff_str);
  c.named("mem_only", "Memory only Mode", misc.mem_only, onoff_str);
  c.named("dual_watch", "Dual Watch", misc.dual_watch, onoff_str);
  c.named("ani", "ANI Function", misc.ani, ani_str);
  c.named("dtmf_seq_out", "DTMF Sequential Out", misc.dtmf_seq_out, seq_str);

  c.in("mrecall");
  c.named("mr_skip", "SKIP", mrecall.mr_skip, mr_str);
  c.named("mr_rev", "REV", mrecall.mr_rev, mr_str);
  c.named("mr_scan", "SCAN", mrecall.mr_scan, mr_str);
  c.named("mr_dual_watch", "Dual Watch", mrecall.mr_dual_watch, mr_str);
  c.named("mr_hi_low", "HI/LOW", mrecall.mr_hi_low, mr_str);
  c.named("mr_dtmf", "DTMF", mrecall.mr_dtmf, mr_str);
  c.named("mr_dtmf_mr", "DTMF MR", mrecall.mr_dtmf_mr, mr_str);

  c.in("signal");
  for (int i = 0; i < DTMF_MEMORIES; ++i) {
    c.element("dtmf_code", i);
    std::snprintf(buf, sizeof buf, "DTMF %2d", i + 1);
    const char* code = mola::signal.dtmf_code[i];
    c.text("", buf, std::string(code, strnlen(code, DTMF_DIGITS)), dtmf_shown(code));
  }

  c.in("channels");
  for (int g = 0; g < GROUP_COUNT; ++g) {
    c.element("group_size", g);
    std::snprintf(buf, sizeof buf, "Group %d channels", g + 1);
    c.count("", buf, channels.group_size[g]);
  }
  c.in("channels");
  c.count("left", "Channels not in a group", channels.left);
  for (int m = 0; m < 3; ++m) {
    c.element("mem", m);
    channel_fields(c, channels.mem[m], true);
  }
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    c.element("ch", n);
    channel_fields(c, channels.ch[n], false);
  }
  return c.out;
}
