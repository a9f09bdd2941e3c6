// Taking a list into the decoded channels: the header, the rows, the
// groups, and the report.
#include <cstdio>
#include <string>
#include <vector>
#include "files/channel_csv.h"
#include "files/channel_row.h"
#include "model/chanaloc.h"
#include "model/channel.h"
#include "platform/cp437.h"

namespace {

struct Taken {
  int line;
  int location;
  Channel ch;
  bool as_it_stands;  // the base's own channel, untouched
};

// A row that says exactly what an export writes for the base's channel at
// its place: nothing was typed there, so the channel stays as it is, even
// one the rules would not take as a typed value.
bool row_is_base_channel(const CsvRow& row, int location) {
  const Channel& base = channels.ch[location - 1];
  if (!base.in_use) return false;
  std::string v[COL_COUNT];
  channel_fields(location, base, v);
  for (int k = 0; k < COL_COUNT; ++k)
    if ((row.has(k) ? row.raw(k) : std::string()) != v[k]) return false;
  return true;
}

bool row_is_empty(const CsvRecord& rec) {
  for (const std::string& f : rec.fields)
    if (!trim(f).empty()) return false;
  return true;
}

// A power in watts, once per distinct value for the whole list.
struct WattsSeen {
  std::string value;
  int level;
  size_t issue;  // the note, written where the value is first met
  int rows;
};

void note_watts(std::vector<WattsSeen>& seen, const CsvRow& row, std::vector<CsvIssue>& issues) {
  if (row.power_watts.empty()) return;
  for (WattsSeen& w : seen)
    if (w.value == row.power_watts) {
      ++w.rows;
      return;
    }
  seen.push_back({row.power_watts, row.power_level, issues.size(), 1});
  issues.push_back({row.line(), csv_column_names[COL_POWER], row.power_watts, "", true});
}

void word_watts_notes(const std::vector<WattsSeen>& seen, int64_t below_mw, std::vector<CsvIssue>& issues) {
  for (const WattsSeen& w : seen)
    issues[w.issue].reason =
        format_text("taken as %s: the radio has High and Low, and below %s W is Low (%d row%s)",
                    w.level ? "Low" : "High", watts_text(below_mw).c_str(), w.rows, w.rows == 1 ? "" : "s");
}

// Every imported channel must lie in a group: channels past the last group
// get a group of their own if one is free, else the last group grows.
void grow_groups(int highest, std::vector<CsvIssue>& issues) {
  int sum = 0, last = -1;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    sum += channels.group_size[g];
    if (channels.group_size[g] != 0) last = g;
  }
  if (highest <= sum) return;
  int g = last < 0 ? 0 : (last < GROUP_COUNT - 1 ? last + 1 : last);
  channels.group_size[g] = static_cast<int8_t>(channels.group_size[g] + highest - sum);
  channels.left = CHANNEL_COUNT - highest;
  int lo = 0, hi = 0;
  channels.group_bounds(g, &lo, &hi);
  issues.push_back(
      {0, "", "",
       format_text("group %d now holds channels %d to %d, so that every channel of the list lies in a group", g + 1, lo,
                   hi),
       true});
  channels.init_group();
}

}  // namespace

void csv_import(const char* text, size_t len, const CsvImportOptions& opt, CsvImportResult& res) {
  res = CsvImportResult();
  CsvReader reader(text, len);
  CsvRecord rec;

  if (!reader.next(rec)) {
    res.issues.push_back({0, "", "", "the list is empty: no header line", false});
    res.refused = 1;
    return;
  }
  if (!rec.error.empty()) {
    res.issues.push_back({rec.line, format_text("character %d", rec.error_column), "", "header: " + rec.error, false});
    res.refused = 1;
    return;
  }
  int at[COL_COUNT];
  for (int& a : at) a = NO_COLUMN;
  for (size_t i = 0; i < rec.fields.size(); ++i) {
    std::string name = trim(rec.fields[i]);
    for (int k = 0; k < COL_COUNT; ++k) {
      if (!same_word(name, csv_column_names[k])) continue;
      if (at[k] == NO_COLUMN)
        at[k] = static_cast<int>(i);
      else
        res.issues.push_back(
            {rec.line, "", "",
             format_text("%s a second time, as column %zu: the first one is read", csv_column_names[k], i + 1), true});
    }
  }
  const int header_line = rec.line;
  const size_t header_fields = rec.fields.size();
  for (int k : {COL_LOCATION, COL_FREQUENCY})
    if (at[k] == NO_COLUMN) {
      res.issues.push_back(
          {header_line, "", "", std::string("the header has no ") + csv_column_names[k] + " column", false});
      res.refused = 1;
      return;
    }

  std::vector<Taken> taken;
  std::vector<WattsSeen> watts;
  int line_of[CHANNEL_COUNT + 1] = {};
  int rows = 0, empty_rows = 0, empty_line = 0, comments = 0;
  while (reader.next(rec)) {
    if (rec.error.empty() && row_is_empty(rec)) {
      // Spreadsheets end a list with rows of commas.
      if (empty_rows++ == 0) empty_line = rec.line;
      continue;
    }
    ++rows;
    if (!rec.error.empty()) {
      res.issues.push_back({rec.line, format_text("character %d", rec.error_column), "", rec.error, false});
      ++res.refused;
      continue;
    }
    // A row with more fields than the header has its columns out of place,
    // most often from a comma in a field that is not quoted.
    size_t used = rec.fields.size();
    while (used > header_fields && trim(rec.fields[used - 1]).empty()) --used;
    if (used > header_fields) {
      res.issues.push_back({rec.line, format_text("field %zu", header_fields + 1), rec.fields[header_fields],
                            format_text("%zu fields where the header has %zu", used, header_fields), false});
      ++res.refused;
      continue;
    }
    CsvRow row(rec, at, opt);
    if (rows > CHANNEL_COUNT) {
      row.refuse(COL_LOCATION, "more rows than the radio's 99 channels");
      res.issues.insert(res.issues.end(), row.refusals.begin(), row.refusals.end());
      ++res.refused;
      continue;
    }
    Taken t{rec.line, 0, Channel(), false};
    bool ok = read_location_column(row, &t.location) && row_is_base_channel(row, t.location);
    if (ok) {
      t.ch = channels.ch[t.location - 1];
      t.as_it_stands = true;
    } else {
      row.refusals.clear();
      ok = read_channel_row(row, t.ch, &t.location);
    }
    if (ok && line_of[t.location] != 0) {
      row.refuse(COL_LOCATION, format_text("channel %d is given already on line %d", t.location, line_of[t.location]));
      ok = false;
    }
    if (!ok) {
      res.issues.insert(res.issues.end(), row.refusals.begin(), row.refusals.end());
      ++res.refused;
      continue;
    }
    line_of[t.location] = rec.line;
    res.issues.insert(res.issues.end(), row.notes.begin(), row.notes.end());
    note_watts(watts, row, res.issues);
    if (!row.value(COL_COMMENT).empty()) ++comments;
    taken.push_back(t);
  }
  res.taken = static_cast<int>(taken.size());

  word_watts_notes(watts, opt.low_power_below_mw, res.issues);
  if (comments > 0)
    res.issues.push_back({0, "", "",
                          format_text("the Comment column is left out: the radio keeps no comments (%d row%s had one)",
                                      comments, comments == 1 ? "" : "s"),
                          true});
  if (empty_rows > 0)
    res.issues.push_back({empty_line, "", "",
                          format_text("%d row%s with nothing in %s skipped", empty_rows, empty_rows == 1 ? "" : "s",
                                      empty_rows == 1 ? "it" : "them"),
                          true});

  if (rows == 0) {
    res.issues.push_back({0, "", "", "the list holds no channels", false});
    res.refused = 1;
    return;
  }
  if (res.taken == 0 || (res.refused > 0 && !opt.skip_bad)) return;

  // A channel taken as it stands keeps its place, in a group or not.
  int highest = 0;
  for (const Taken& t : taken) {
    channels.ch[t.location - 1] = t.ch;
    if (!t.as_it_stands && t.location > highest) highest = t.location;
  }
  if (opt.clear_others) {
    for (int n = 2; n <= CHANNEL_COUNT; ++n)
      if (line_of[n] == 0) channels.ch[n - 1].in_use = 0;
    if (line_of[1] == 0 && channels.ch[0].in_use)
      res.issues.push_back({0, "", "", "channel 1 stays in use: the radio always has it", true});
  }
  grow_groups(highest, res.issues);
  res.changed = true;
}

namespace {

// A value as it may be shown on a terminal: control characters (a quoted
// field can hold line ends, a hostile one escape sequences) become "?",
// and a long one is cut.
std::string shown_value(const std::string& v) {
  std::string s;
  size_t i = 0;
  int chars = 0;
  while (i < v.size() && chars < 60) {
    char32_t u = 0;
    size_t len = utf8_decode(v.data() + i, v.size() - i, &u);
    // Also the C1 controls.
    if (len && (u < 0x20 || (u >= 0x7F && u < 0xA0))) len = 0;
    if (len) {
      s.append(v, i, len);
      i += len;
    } else {
      s += '?';
      ++i;
    }
    ++chars;
  }
  if (i < v.size()) s += "...";
  return s;
}

}  // namespace

std::string csv_issue_text(const char* file, const CsvIssue& is) {
  std::string s = file;
  if (is.line > 0) s.append(":").append(std::to_string(is.line));
  s += ": ";
  if (is.note) s += "note: ";
  if (!is.column.empty()) {
    s += is.column;
    if (is.column.compare(0, 10, "character ") != 0) s += " \"" + shown_value(is.value) + "\"";
    s += ": ";
  }
  s += is.reason;
  return s;
}

// res.taken counts accepted rows, so a list stopped by one bad row can read "3 rows taken, 1
// refused: nothing written".
std::string csv_summary_text(const CsvImportResult& res, bool written) {
  std::string s = format_text("%d row%s taken", res.taken, res.taken == 1 ? "" : "s");
  if (res.refused) s += format_text(", %d refused", res.refused);
  if (!written)
    s += ": nothing written";
  else if (res.refused)
    s += ": written without the refused rows";
  return s;
}
