/*
 * Prints the set-up held in the global objects, from the file name and settings through groups and
 * channels to the special records. Settings come from collect_fields as finished text, while
 * groups and channels are read straight from channels, so the data must be loaded before
 * write_setup_text is called. Its channel tables share one counter of printed rows, which decides
 * whether a table of ungrouped channels is still needed.
 */
#include "cli/show_text.h"

#include <string>
#include <vector>

#include "cli/fields.h"
#include "cli/image_file.h"
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/names.h"

namespace {

// The order here is the order of the output. A field is printed only if both block and array
// match; an empty array picks the fields that stand outside arrays.
const struct {
  const char* block;
  const char* array;
  const char* title;
} sections[] = {
    {"hardware", "", "Hardware"},
    {"common", "", "Common"},
    {"control", "", "Operating modes"},
    {"misc", "", "Miscellaneous and power saving"},
    {"mrecall", "", "Functions in memory-recall mode"},
    {"signal", "dtmf_code", "DTMF memories"},
};

// Pads UTF-8 text to a width in characters.
std::string pad(const std::string& s, size_t width) {
  size_t chars = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte character takes
  // one column.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? s : s + std::string(width - chars, ' ');
}

// fmt must take exactly one double. With "%9.5f", 145.5 becomes "145.50000", nine characters,
// which leaves two spaces in a column of 11.
std::string fixed(const char* fmt, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

const char* const mark[2] = {"-", "yes"};

void channel_line(FILE* out, const char* number, const Channel& c, bool with_tag) {
  // The tag is taken as exactly four bytes, with no need for a closing NUL.
  std::string tag = !with_tag ? "" : c.tag_shown ? cp437_text(std::string(c.tag, 4)) : "----";
  std::string tx = c.tx_mode == TX_INHIBIT ? "inhibited" : fixed("%9.5f", c.tx);
  std::string offset = c.shift == SHIFT_MINUS || c.shift == SHIFT_PLUS ? fixed("%7.5f", c.offset) : "-";
  // These widths must stay equal to those in channel_heading, or the columns drift from their
  // titles.
  std::string line = std::string("  ") + pad(number, 6) + pad(tag, 6) + pad(fixed("%9.5f", c.rx), 11) + pad(tx, 11) +
                     pad(offset, 9) + pad(trimmed(text_of(rpt_str, c.shift)), 6) +
                     pad(trimmed(text_of(ctcss_tab, c.dec)), 7) + pad(trimmed(text_of(ctcss_tab, c.enc)), 7) +
                     pad(text_of(pwr_str, c.power), 4) + pad(trimmed(text_of(step_str, c.step)), 6) +
                     pad(mark[c.scan ? 1 : 0], 5) + mark[c.clock_shift ? 1 : 0];
  std::fprintf(out, "%s\n", line.c_str());
}

void channel_heading(FILE* out, const char* first) {
  std::string h = std::string("  ") + pad(first, 6) + pad("Tag", 6) + pad("RX", 11) + pad("TX", 11) + pad("Offset", 9) +
                  pad("Shift", 6) + pad("Decode", 7) + pad("Encode", 7) + pad("Pwr", 4) + pad("Step", 6) +
                  pad("S C", 5) + "Clk Sht";
  std::fprintf(out, "%s\n", h.c_str());
}

// Both bounds are channel numbers counted from 1 and included; channel 1 is ch[0]. The count in
// shown is added to, not reset.
void channel_rows(FILE* out, int first, int last, int* shown) {
  for (int n = first; n <= last; ++n) {
    const Channel& c = channels.ch[n - 1];
    if (!c.in_use) continue;
    channel_line(out, std::to_string(n).c_str(), c, true);
    ++*shown;
  }
}

}  // namespace

void write_setup_text(FILE* out, const char* name) {
  std::fprintf(out, "File: %s\n", cli_shown(name).c_str());
  const std::vector<Field> fields = collect_fields();
  for (const auto& s : sections) {
    std::fprintf(out, "\n%s\n", s.title);
    for (const Field& f : fields)
      if (f.block == s.block && f.array == s.array)
        std::fprintf(out, "  %s %s\n", pad(f.label + ":", 24).c_str(), f.text.c_str());
  }

  std::fprintf(out, "\nGroups\n");
  int grouped_to = 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    int first, last;
    channels.group_bounds(g, &first, &last);
    if (channels.group_size[g] == 0) continue;
    if (last < first)
      std::fprintf(out, "  Group %d: %d channels, none of them a real channel\n", g + 1, channels.group_size[g]);
    else if (first == last)
      std::fprintf(out, "  Group %d: channel %d\n", g + 1, first);
    else
      std::fprintf(out, "  Group %d: channels %d-%d\n", g + 1, first, last);
    // The highest channel a group reaches. The last table starts one above it: groups 1-20 and
    // 21-50 give 50, so it begins at 51.
    if (last > grouped_to) grouped_to = last;
  }
  std::fprintf(out, "  Channels not in a group: %d\n", channels.left);

  int in_use = 0;
  for (int n = 0; n < CHANNEL_COUNT; ++n) in_use += channels.ch[n].in_use != 0;
  std::fprintf(out, "\nChannels (%d of %d in use)\n", in_use, static_cast<int>(CHANNEL_COUNT));
  int shown = 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    int first, last;
    channels.group_bounds(g, &first, &last);
    if (channels.group_size[g] == 0 || last < first) continue;
    std::fprintf(out, "\nGroup %d\n", g + 1);
    channel_heading(out, "Ch");
    channel_rows(out, first, last, &shown);
  }
  // Once shown has caught up with in_use, the heading would stand over an empty table.
  if (grouped_to < CHANNEL_COUNT && shown < in_use) {
    std::fprintf(out, "\nIn use but in no group\n");
    channel_heading(out, "Ch");
    channel_rows(out, grouped_to + 1, CHANNEL_COUNT, &shown);
  }

  std::fprintf(out, "\nSpecial records\n");
  channel_heading(out, "");
  // These rows are printed whether or not the record is in use, with its name in the number column
  // and the tag left blank.
  for (int m = 0; m < 3; ++m) channel_line(out, mem_names[m], channels.mem[m], false);
}
