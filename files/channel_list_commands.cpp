/*
 * Runs the two commands that carry channels between CSV files and the set-up. Import picks a file,
 * reads it whole, lets csv_import store the channels, and shows its issues with a closing summary.
 * If some rows were refused and others could be taken, it asks and runs the same text through
 * again with skip_bad set. Export picks a name, asks before overwriting, and writes the text from
 * channels_to_csv in one go. Both start from a pattern that lasts for the run, and both answer a
 * file that cannot be opened with a notice and return.
 */
#include "files/channel_list_commands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/channel_csv.h"
#include "toolkit/colour_sets.h"
#include "files/csv_values.h"
#include "files/file_notices.h"
#include "files/files.h"
#include "files/fselect.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/console.h"
#include "platform/fileio.h"
#include "platform/program_reset.h"
#include "platform/shown_name.h"
#include "toolkit/bitvec.h"
#include "toolkit/bmenu.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"

char list_load_pattern[80] = "*.csv";
char list_save_pattern[80] = "*.csv";

void channel_list_commands_reset() {
  snprintf(list_load_pattern, sizeof list_load_pattern, "*.csv");
  snprintf(list_save_pattern, sizeof list_save_pattern, "*.csv");
}

namespace {

const ProgramReset registered(RESET_FILES, "channel_list_commands", channel_list_commands_reset);

enum { REPORT_ROW = 3, REPORT_LINES = 14, REPORT_WIDTH = 72, DONE_TICKS = 18 };

// Splits a report line, in its shown form, at blanks into pieces of at
// most width characters; continuation lines are indented.
void wrap_into(const std::string& utf8, size_t width, std::vector<std::string>& out) {
  std::vector<char> buf(utf8.size() + 1);
  // The width counts characters as shown, not UTF-8 bytes, so the text is converted before it is
  // cut.
  shown_name(utf8.c_str(), buf.data(), buf.size());
  std::string rest = buf.data();
  bool first = true;
  while (!rest.empty()) {
    const std::string indent = first ? "" : "   ";
    const size_t room = width - indent.size();
    size_t cut = rest.size() <= room ? rest.size() : room;
    if (cut < rest.size()) {
      // The search may hit the blank just past the room, so a word that ends exactly at the edge
      // stays whole. A blank at position 0 is no use, as it would give an empty piece. A word
      // longer than the room is cut in the middle.
      const size_t blank = rest.rfind(' ', cut);
      if (blank != std::string::npos && blank > 0) cut = blank;
    }
    out.push_back(indent + rest.substr(0, cut));
    rest.erase(0, cut);
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    first = false;
  }
}

// The report in a scrolling list; Enter or Esc closes it.
void show_report(const char* title, const std::vector<std::string>& report) {
  std::vector<std::string> lines;
  for (const std::string& r : report) wrap_into(r, REPORT_WIDTH, lines);
  std::vector<const char*> items;
  // The pointers reach into the strings of lines, so lines must be complete before the first is
  // taken and must outlive the box.
  for (const std::string& l : lines) items.push_back(l.c_str());
  const zMenuData data = {static_cast<int16_t>(items.size()), items.data(), nullptr, nullptr};
  zBitVecX allowed(items.size());
  for (size_t i = 0; i < items.size(); ++i) allowed.set(static_cast<unsigned>(i));
  const int width = BigMenu::widest(&data) + 4;
  const int col = width >= DISP_COLS ? 0 : (DISP_COLS - width) / 2;
  std::unique_ptr<BigMenu> box(new (std::nothrow) BigMenu(REPORT_ROW, col, REPORT_LINES, warning_atr,
                                                          allowed.size() >= items.size() ? &allowed : nullptr, &data,
                                                          nullptr, nullptr, 0));
  if (!box) return;
  char t[80];
  snprintf(t, sizeof t, "%s", title);
  box->title(t);
  box->select(1);
}

std::string summary_of(const CsvImportResult& res) {
  std::string s = format_text("%d row%s taken", res.taken, res.taken == 1 ? "" : "s");
  if (res.refused) s += format_text(", %d refused", res.refused);
  // Rows can count as taken without having been stored: with 97 good rows and 2 refused, the first
  // pass ends as "97 rows taken, 2 refused: the set-up is as it was".
  if (!res.changed) s += ": the set-up is as it was";
  return s;
}

void open_problem(const char* name) {
  char text[160], shown[80];
  snprintf(text, sizeof text, "Problem opening file\n    %s\n\n   Press any key",
           short_name(name, shown, sizeof shown, 60));
  warning_notice(8, 20, text);
}

bool has_wildcard(const char* s) { return strchr(s, '*') || strchr(s, '?'); }

}  // namespace

void import_channel_list() {
  char name[FSEL_NAME_MAX + 1];
  if (!choose_file(retrieve_atr, FSEL_OPEN, list_load_pattern, name)) return;
  std::string text;
  switch (csv_read_file(name, text)) {
    case LIST_OK: break;
    case LIST_TOO_LARGE: warning_notice(8, 20, "Problem reading from file:\ntoo large for a channel list"); return;
    default: open_problem(name); return;
  }

  char shown[80];
  short_name(name, shown, sizeof shown, 40);
  // The whole import, even with its question, is one step to undo.
  SetupStep step;
  CsvImportOptions opt;
  CsvImportResult res;
  csv_import(text.data(), text.size(), opt, res);
  std::vector<std::string> report;
  for (const CsvIssue& i : res.issues) report.push_back(csv_issue_text(shown, i));
  report.push_back(summary_of(res));
  show_report("Import channel list", report);

  if (!res.changed && res.taken > 0 && res.refused > 0) {
    char question[120];
    snprintf(question, sizeof question, "Take the %d row%s that can be taken,\nwithout the %d refused?", res.taken,
             res.taken == 1 ? "" : "s", res.refused);
    zDecision ask(9, 20, question, warning_atr, 0);
    if (!ask.choice()) return;
    opt.skip_bad = true;
    // The first pass stored nothing, so this one compares the rows with the same channels and
    // comes to the same refusals. csv_import clears res itself.
    csv_import(text.data(), text.size(), opt, res);
  }
  if (res.changed) setup.changed();
}

void export_channel_list() {
  char typed[FSEL_NAME_MAX + 1];
  if (!choose_file(save_atr, FSEL_SAVE, list_save_pattern, typed)) return;
  char name[CURR_FILE_SIZE];
  const char* ext = strchr(typed, '.') ? "" : ".csv";
  const int n = snprintf(name, sizeof name, "%s%s", typed, ext);
  // snprintf returns the length it wanted, so n at or above the buffer size means the name was
  // cut, and a cut name would write to another file.
  if (has_wildcard(typed) || n < 0 || static_cast<size_t>(n) >= sizeof name) {
    warning_notice(8, 20, "Problem opening file");
    return;
  }
  char shown[80];
  // Zero counts as existing: an empty file is asked about too.
  if (file_size(name) >= 0) {
    char text[160];
    snprintf(text, sizeof text, "***   WARNING   ***\n<%s> exists! Overwrite?",
             short_name(name, shown, sizeof shown, 50));
    zDecision ask(8, 20, text, warning_atr, 0);
    if (!ask.choice()) return;
  }
  const std::string csv = channels_to_csv(channels);
  switch (file_write_replace(name, csv.data(), csv.size(), DATA_RECORD)) {
    case FW_OK: break;
    case FW_OPEN_FAILED: warning_notice(8, 20, "Problem opening file"); return;
    default: warning_notice(8, 20, "Problem writing to file"); return;
  }
  // The same in_use test as in channels_to_csv, so the number matches the lines under the header.
  int count = 0;
  for (const Channel& c : channels.ch) count += c.in_use ? 1 : 0;
  char text[160];
  snprintf(text, sizeof text, "%d channel%s exported to\n%s", count, count == 1 ? "" : "s",
           short_name(name, shown, sizeof shown, 50));
  zNotice::howhigh(text);
  zNotice ok(10, (DISP_COLS - zNotice::howwide()) / 2, warning_atr, text, 0);
  zEQ.set_timer(DONE_TICKS);
  wait();
  // Timer events still queued after the wait are dropped, so that they do not reach whatever waits
  // next.
  zEQ.flush(EV_TIMER);
}
