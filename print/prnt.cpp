/*
 * Turns the decoded set-up into a plain-text report and sends it to the printer port. print_report
 * writes the text with bare line feeds, printer_text collects it in memory with CR LF ends, and
 * printout hands that buffer to lpt_print once the user has agreed. The busy notice and the
 * current error handler are shared through two file-level pointers, so that print_error can take
 * the notice down while a device error is dealt with.
 */
#include "print/prnt.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/criterr.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/names.h"
#include "model/signal.h"
#include "platform/backend.h"
#include "platform/device_error.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/printer.h"
#include "platform/program_reset.h"
#include "platform/shown_name.h"
#include "toolkit/criterr.h"
#include "toolkit/decision.h"
#include "toolkit/notice.h"

namespace {
// The report's marks for the S C and Clk Sht columns.
const char* const mark_str[2] = {"-", "X"};

const char* on_off(int v) { return text_of(onoff_str, v); }

// The 5-character tone column, right-aligned as on the screen.
void tone_text(int index, char* buf, size_t n) {
  const char* name = text_of(ctcss_tab, index, "?????");
  // The name's shape picks the padding: one without a space may fill all five columns, the off
  // entry gets two blanks and three characters, and other names with a space get one blank and
  // four characters.
  if (!strchr(name, ' '))
    snprintf(buf, n, "%.5s", name);
  else if (index == TONE_OFF)
    snprintf(buf, n, "  %.3s", name);
  else
    snprintf(buf, n, " %.4s", name);
}

void step_text(int index, char* buf, size_t n) {
  const char* name = text_of(step_str, index, "?????");
  // Only the first entry is moved right by a blank, and cut to four characters for it, so both
  // branches stay within five columns.
  if (index == 0)
    snprintf(buf, n, " %.4s", name);
  else
    snprintf(buf, n, "%.5s", name);
}
}  // namespace

// Writes one table row without its channel number and line end, which print_report adds. The
// widths must stay in step with the heading lines there.
void Channel::print_chdata(FILE* out) {
  if (tag_shown)
    fprintf(out, " %-4.4s ", tag);
  else
    fprintf(out, " ---- ");
  fprintf(out, " %9.5f  ", rx);
  // The dashes take the same 10 and 9 columns as a frequency and a one-digit offset, so the
  // columns after them stay aligned.
  if (tx_mode == TX_INHIBIT) {
    fprintf(out, "---.----- ");
    fprintf(out, " -.----- ");
  } else {
    fprintf(out, "%9.5f ", tx);
    fprintf(out, " %7.5f ", offset);
  }
  fprintf(out, "%s ", text_of(rpt_str, shift, "????"));
  char tone[8];
  tone_text(dec, tone, sizeof tone);
  fprintf(out, " %s ", tone);
  tone_text(enc, tone, sizeof tone);
  fprintf(out, " %s ", tone);
  // The scan mark is inverted: a scan of 0 prints X and any other value a dash, while the
  // clock-shift mark prints X for nonzero.
  fprintf(out, " %s  %s ", mark_str[scan == 0 ? 1 : 0], text_of(pwr_str, power, "??"));
  char st[8];
  step_text(step, st, sizeof st);
  fprintf(out, " %s ", st);
  fprintf(out, " %s ", mark_str[clock_shift ? 1 : 0]);
}

void SignalParams::print_dtmf(FILE* out) {
  fprintf(out, "\n\n     DTMF Parameters");
  fprintf(out, "\n\n");
  // Codes are numbered from 1 but stored from 0; the precision cuts each at 15 characters.
  for (int i = 1; i <= DTMF_MEMORIES; ++i) fprintf(out, "        DTMF Code %2d:     %15.15s\n", i, dtmf_code[i - 1]);
  fprintf(out, "\n\n");
}

void print_report(FILE* out) {
  fprintf(out, "        ************************************************\n");
  fprintf(out, "        *****  Norvik  KR710 Portable Transceiver  *****\n");
  fprintf(out, "        ************************************************\n");
  fprintf(out, "\n");

  char name[CURR_FILE_SIZE];
  shown_name(curr_file, name, sizeof name);
  for (char* p = name; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  fprintf(out, "                                                   File Name: %-12s\n", name);
  fprintf(out, "\n\n");

  fprintf(out, "Hardware Environments\n\n");
  fprintf(out, "     Band:                 %s\n", text_of(band_str, hardware.band));
  fprintf(out, "     Ref Xtal:             %5.2fMHz\n", hardware.xtal);
  fprintf(out, "     First IF:             %4.1fMHz\n", hardware.first_if);
  fprintf(out, "     Local Offset:         %s\n\n", text_of(inj_side, hardware.injection));

  fprintf(out, "Power Saving Parameters\n\n");
  const char* t = text_of(tot_str, misc.tx_timer);
  if (misc.tx_timer != 0)
    fprintf(out, "     Tx Timeout Timer:     %-3.3s mins\n", t);
  else
    fprintf(out, "     Tx Timeout Timer:     %-3.3s\n", t);
  // A time of 0 leaves the whole line out.
  if (misc.apo_time != 0) fprintf(out, "     Auto switch off after %s \n", text_of(apo_tab, misc.apo_time));
  fprintf(out, "     Receive Save Mode:    %s\n", text_of(rxsave_tab, misc.rx_save));
  fprintf(out, "\n\n");

  fprintf(out, "Common Parameters\n\n");
  fprintf(out, "     Lighting:             %-s \n", on_off(common.lighting));
  fprintf(out, "     Beep:                 %-s \n", on_off(common.beep));
  fprintf(out, "     Bell:                 %-s \n", on_off(common.bell));
  fprintf(out, "     Dual Watch:           %-s \n", on_off(misc.dual_watch));
  fprintf(out, "     Lock Status:          %-s \n", on_off(common.lock_status));
  fprintf(out, "     Tone Lock Out:        %-s \n", text_of(tone_str, common.tone_lockout));
  fprintf(out, "     Squelch Level:        %-2d \n", common.sq_level);
  fprintf(out, "\n\n");

  fprintf(out, "Key Definition\n\n");
  fprintf(out, "     PTT Lock:             %s\n", on_off(common.ptt_lock));
  fprintf(out, "     Dial Lock:            %s\n", on_off(common.dial_lock));
  fprintf(out, "     Key Lock:             %s\n\n\n", on_off(common.key_lock));

  // The form feed starts the channel table on a new page; others follow the table and the DTMF
  // codes.
  fprintf(out, "\f\n\n");
  fprintf(out, "     ");
  fprintf(out, "                **********   CHANNEL DATA   **********\n\n");

  for (int g = 0; g < GROUP_COUNT; ++g) {
    if (channels.group_size[g] == 0) continue;
    fprintf(out, "GROUP %d:\n\n", g + 1);
    fprintf(out, "                                      TX   RPT     CTCSS       S        CH  Clk \n");
    fprintf(out, "  Ch#  Tag    RX  Freq   TX  Freq   Offset Shft Decode Encode  C  PWR  Step Sht \n");
    fprintf(out, "-------------------------------------------------------------------------------\n\n");
    // Counts from an odd image may overrun the 99 channels: only real
    // records are walked.
    int first, last;
    channels.group_bounds(g, &first, &last);
    // The bounds are inclusive and count from 1 while ch counts from 0: channel 5 is ch[4].
    for (int n = first; n <= last; ++n) {
      Channel& c = channels.ch[n - 1];
      // Skipped records leave gaps in the printed numbers; the rest keep their own.
      if (!c.in_use || c.rx == 0.0) continue;
      fprintf(out, "   %2d ", n);
      c.print_chdata(out);
      fprintf(out, "\n");
    }
    fprintf(out, "\n\n");
  }
  fprintf(out, "\f\n\n");

  mola::signal.print_dtmf(out);
  fprintf(out, "\f\n\n");
}

char* printer_text(size_t* len) {
  char* raw = nullptr;
  size_t raw_len = 0;
  FILE* f = open_memstream(&raw, &raw_len);
  if (!f) return nullptr;
  print_report(f);
  // The stream settles raw and raw_len when it is closed, so neither may be read before this. The
  // buffer is ours to free even when the close fails.
  if (fclose(f) != 0 || !raw) {
    free(raw);
    return nullptr;
  }
  size_t lines = 0;
  for (size_t i = 0; i < raw_len; ++i) lines += raw[i] == '\n';
  // One extra byte for each line feed and one for the terminator: "ab\ncd\n" has 6 bytes and 2
  // line feeds, so 9 are allocated and the length answered is 8.
  char* out = static_cast<char*>(malloc(raw_len + lines + 1));
  if (!out) {
    free(raw);
    return nullptr;
  }
  size_t k = 0;
  for (size_t i = 0; i < raw_len; ++i) {
    if (raw[i] == '\n') out[k++] = '\r';
    out[k++] = raw[i];
  }
  out[k] = '\0';
  free(raw);
  *len = k;
  return out;
}

namespace {
std::unique_ptr<zNotice> busy;
// Points at the handler on printout's stack, without owning it; null except while lpt_print runs.
zCEHandler* print_handler = nullptr;

// When memory is short, busy stays empty and printing goes on without the notice.
void show_busy() { busy.reset(new (std::nothrow) zNotice(8, 25, warning_atr, "Printing ... please wait", 1)); }

// The device-error box is one column narrower than the notice: the notice
// goes while the box is up, so that no edge of it is left beside the box.
int print_error(int drive, int device, int code) {
  bool shown = busy != nullptr;
  busy.reset();
  zCEHandler::handler_fn next = print_handler ? print_handler->prev : nullptr;
  // The question itself is left to the handler that was installed before this one; with none, the
  // device error counts as a failure.
  int r = next ? next(drive, device, code) : CE_FAIL;
  // Only a retry goes on printing, so only then does the notice come back, and only if it was up
  // before.
  if (shown && r == CE_RETRY) show_busy();
  return r;
}
}  // namespace

int print_wait_default(int fd) {
  console_poll(-1, fd);
  // Esc ends the wait; any other key stays for afterwards.
  return !kbd_take(K_ESC);
}

lpt_wait_fn print_wait = print_wait_default;

int printout() {
  {
    // The inner scope ends the question box before the busy notice is put up.
    zDecision ask(8, 30, "Set up printer", warning_atr, 1);
    if (!ask.choice()) return 0;
  }
  show_busy();
  size_t len = 0;
  char* text = printer_text(&len);
  if (!text) {
    busy.reset();
    return 0;
  }
  // LPT2 for any nonzero setting.
  int port = lpt != 0 ? 2 : 1;
  int done;
  {
    zCEHandler guard(print_error);
    print_handler = &guard;
    done = lpt_print(port, text, len, print_wait);
    // Cleared before guard goes out of scope, so that the pointer never outlives the handler.
    print_handler = nullptr;
  }
  // The cancel of a device error has done its work once the printout
  // ends; the user is told that nothing (or not all) was printed.
  crit_err_flag = 0;
  free(text);
  busy.reset();
  // Only an answer of 1 counts as printed in full; every other one ends in the notice.
  if (done != 1) {
    zNotice n(8, 25, warning_atr, "Printing cancelled", 1);
    n.wait();
    return 0;
  }
  return 1;
}

// Works out port and target afresh from the current settings, so it must be called before they
// change.
std::string report_went() {
  const int port = lpt != 0 ? 2 : 1;
  char target[512], shown[512];
  const int command = lpt_target(port, target, sizeof target);
  shown_name(target, shown, sizeof shown);
  // " Report sent to LPT1: " is 22 characters long; a line over 79 keeps those, three dots and its
  // last 54, which makes 79 again.
  std::string line = " Report sent to LPT" + std::to_string(port) + (command ? ": into the command " : ": ") + shown;
  // The message line is one row: a long target keeps its end.
  if (line.size() > 79) line = line.substr(0, 22) + "..." + line.substr(line.size() - 54);
  return line;
}

namespace {
// A program reset puts the default wait back, so a replacement set by a test does not outlast it.
const ProgramReset registered(RESET_UI, "print", [] { print_wait = print_wait_default; });
}  // namespace
