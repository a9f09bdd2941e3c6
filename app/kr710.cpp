#include "app/kr710.h"
#include <pthread.h>
#include <signal.h>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include "app/commands.h"
#include "app/screen.h"
#include "editing/chan_view.h"
#include "editing/commands.h"
#include "editing/table_message.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/backups.h"
#include "files/criterr.h"
#include "files/disk_stamp.h"
#include "files/files.h"
#include "files/setup_notice.h"
#include "files/unsaved.h"
#include "model/chanaloc.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/shown_name.h"
#include "radio/dump.h"
#include "toolkit/criterr.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/rtc.h"
#include "toolkit/ztui.h"
#include "platform/program_reset.h"

int32_t count_10ms = 0;

const char* const mola_version = MOLA_VERSION;

namespace {

// Ctrl+S as the keyboard gives it: Quick Save.  (Flow control is off on
// the terminal, so the key reaches the program.)
enum : uint16_t { KEY_CTRL_S = 0x1F13 };

int16_t first_call = 1;
// The start-up data file, loaded but not yet checked.
bool check_started_file = false;
bool calibrated = false;  // the Clock Index is shown once it is measured

// Passes of a clock-reading loop per centisecond.  A clock that does not
// move (the virtual one of the tests) ends each loop after limit passes;
// the host's clock needs a limit only against a clock that stopped, far
// above what a fast machine counts in 11 centiseconds.
const long HOST_LIMIT = 1L << 30;
int32_t calibrate(long (*cs)(), long limit) {
  long t0 = cs();
  for (long n = 0; cs() - t0 < 1 && n < limit; ++n) {
  }
  t0 = cs();
  int32_t count = 0;
  for (;;) {
    if (cs() - t0 >= 11 || count >= limit) break;
    ++count;
  }
  long elapsed = cs() - t0;
  if (elapsed < 11) elapsed = 11;
  return count / static_cast<int32_t>(elapsed);
}

// On the terminal the measurement runs on a thread of its own, so that
// keys are read and answered from the first moment; its value joins the
// status fields at the first tick after it is there at which only the main
// screen shows.  The thread is left to end by itself: it touches nothing
// but the host clock and the result.
std::atomic<int32_t> measured{-1};
bool measuring = false;
zTUI* main_frame = nullptr;  // the frame whose loop waits, when it shows alone

int show_measured_index() {
  const int32_t v = measured.load();
  if (v < 0 || !main_frame || (main_frame->menus && main_frame->menus->pulldown)) return 0;
  count_10ms = v;
  calibrated = true;
  measuring = false;
  int_restore(VEC_TICK, show_measured_index);
  disp_params();
  return 0;
}

void* measure(void*) {
  measured = calibrate(clock_monotonic_cs, HOST_LIMIT);
  return nullptr;
}

void start_calibration() {
  if (!backend().host_clock()) {
    // A virtual clock is the main thread's alone.
    count_10ms = calibrate(clock_cs, 1L << 22);
    calibrated = true;
    return;
  }
  measured = -1;
  // Signals stay with the main thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t t;
  const bool started = pthread_create(&t, nullptr, measure, nullptr) == 0;
  if (started) pthread_detach(t);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) {
    count_10ms = calibrate(clock_monotonic_cs, HOST_LIMIT);
    calibrated = true;
    return;
  }
  measuring = true;
  int_intercept(VEC_TICK, show_measured_index, 256);
}

void redraw_table() {
  channels.init_group();
  channels.title();
  channels.draw_page();
}

// Asks before quitting with unsaved changes: 1 to quit.
int quit_check(zTUI& tui) {
  if (!data_edited) return 1;
  tui.main->cursor();
  zDecision d(8, 25, "Data changed,\nQuit without saving?", warning_atr, 1);
  // Nothing is lost: the dropped set-up is kept among the backups.
  return d.choice() && keep_discarded_setup();
}

// A line the table had to say stays on the message line until the next
// key: true when there was one.
bool show_table_message(zTUI& tui) {
  std::string m = table_take_message();
  if (m.empty() || !tui.msg) return false;
  if (m.size() > 79) m.resize(79);
  tui.msg->rowcol(0, 0);
  tui.msg->puts(m.c_str());
  tui.msg->cleareol();
  return true;
}

}  // namespace

void kr710_reset() {
  first_call = 1;
  check_started_file = false;
  if (measuring) int_restore(VEC_TICK, show_measured_index);
  measuring = false;
  main_frame = nullptr;
  calibrated = false;
  count_10ms = 0;
  reset_vsb = 0;
}

void disp_params() {
  hardware.disp_params();
  misc.disp_params();
  disp_setattr(main_atr[4]);
  if (calibrated) {
    disp_move(4, 12);
    disp_printf("%ld", static_cast<long>(count_10ms));
  }
  // Shown in lower case; the stored name keeps its case, which names a
  // different file on this host.  The field runs to the screen's edge: a
  // longer name is cut, and its last column marks the cut.
  char shown[CURR_FILE_SIZE];
  shown_name(curr_file, shown, sizeof shown);
  for (char* p = shown; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  disp_move(4, 66);
  if (std::strlen(shown) > 14)
    disp_printf("%.13s\xAF", shown);
  else
    disp_printf("%-14s", shown);
  disp_move(5, 66);
  disp_printf("COM%d", com_port + 1);
  disp_move(6, 66);
  disp_printf("LPT%d", lpt + 1);
}

namespace {
// The first call's work: the start-up data file, whose name goes to
// started_on.
void start_up(char* started_on, size_t size) {
  snprintf(started_on, size, "%s", curr_file);
  channels.init();
  unsigned char image[DATA_FILE_SIZE];
  if (disc_read_into(curr_file, image)) {
    setup.replace(image, curr_file);
    disk_stamp_take(curr_file);
    check_started_file = true;
  } else {
    setup.rename("<NONE>");
    setup.mark_unchanged();
  }
  first_call = 0;
  zEQ.hidemouse();
}

void draw_title_and_labels(zScreenArea& area) {
  area.hilite();
  area.rowcol(1, 25);
  area.printf("MOLA for KR-710 -- v %s", mola_version);
  area.normal();
  static const struct {
    int r, c;
    const char* text;
  } labels[] = {{3, 0, "Clock Index"}, {4, 0, "Freq Band"}, {3, 28, "First IF"}, {4, 28, "Ref XTAL"},
                {3, 55, "File"},       {4, 55, "COM Port"}, {5, 55, "Printer"}};
  for (const auto& l : labels) {
    area.rowcol(l.r, l.c);
    area.puts(l.text);
  }
}
}  // namespace

int kr710() {
  zCEHandler ce(crit_err_handler);
  char started_on[CURR_FILE_SIZE] = "";
  if (first_call) start_up(started_on, sizeof started_on);

  reset_vsb = 1;
  std::unique_ptr<zTUI> tui(new (std::nothrow) zTUI(scr_spec, msg_spec, menu_spec, default_message, nullptr, nullptr));
  // A frame with a failed part (status 8) runs incomplete.  Without its main
  // area there is no screen to run: the program ends, keeping any edits as
  // it does when it is hung up on.
  if (!tui || (tui->status && !tui->main)) {
    tui.reset();
    keep_unsaved_edits();
    return 1;
  }
  zEvent event;
  tui->main->cursoff();
  std::unique_ptr<zRTClock> clock(new (std::nothrow) zRTClock(0, 70, menu1_atr[1]));
  draw_title_and_labels(*tui->main);
  redraw_table();
  table_follows_setup();
  disp_params();
  if (!calibrated && !measuring) {
    // The measurement takes a moment: the screen is shown first and the
    // Clock Index joins it after.
    console_present();
    start_calibration();
    if (calibrated) disp_params();
  }
  zEQ.showmouse();
  // Rescued edits opened: the set-up (and its table) is theirs now.
  if (started_on[0] && unsaved_edits_notice(started_on)) disp_params();
  if (check_started_file) {
    check_started_file = false;
    setup_check_notice(setup.image, curr_file);
  }

  int restore = 1;
  int buttons = 0;
  int result = 1;
  for (;;) {
    disp_showcursor();
    main_frame = tui.get();
    int r = tui->source(event, buttons, restore);
    main_frame = nullptr;
    restore = 0;
    // Whatever this event or command changes is one step to undo.
    SetupStep step;
    if (r == Z_INTERRUPT) continue;
    if (r == Z_CANCEL) {
      // A menu was closed: its comment gives way to the default text.
      restore = 1;
      continue;
    }
    if (r == Z_NOT_MINE) {
      restore = 1;
      if (event.type == EV_KEY) {
        switch (static_cast<uint16_t>(event.code)) {
          case K_F1: channels.help(); break;
          case K_F2: channels.inc_group(); break;
          case K_SHIFT_F9: dump_data(); break;
          case K_CTRL_F1:
            if (quit_check(*tui)) goto leave;
            disp_params();
            restore = 1;
            break;
          case KEY_CTRL_S:
            // Quick Save, as the Files menu item.
            disp_hidecursor();
            run_command(CMD_QUICK_SAVE);
            disp_showcursor();
            disp_params();
            break;
          default:
            if (run_history_key(event.code))
              disp_params();
            else
              channels.process_event(event);
            break;
        }
      } else {
        if (event.type == EV_MOUSE && event.code == M_MOVE) restore = 0;
        int s = channels.scroll(event, buttons);
        if (s == Z_NOT_MINE || s == Z_CANCEL) channels.process_event(event);
      }
      if (show_table_message(*tui)) restore = 0;
      continue;
    }
    if (r < 0) continue;
    if (r & CMD_HELP_FLAG) {
      menu_help(r);
      // Back to the menu, on the item whose help it was.
      if (tui->menus) tui->menus->reopen(((r >> 8) & 0x7F) - 1, r & 0x7F);
      continue;
    }
    disp_hidecursor();
    int changed = run_command(r);
    disp_showcursor();
    if (r == CMD_EXIT) {
      if (quit_check(*tui)) break;
    } else if (changed) {
      result = 0;
      goto leave;
    }
    disp_params();
    restore = show_table_message(*tui) ? 0 : 1;
  }
leave:
  clock.reset();
  tui.reset();
  return result;
}

namespace {
const ProgramReset registered(RESET_APP, "main_screen", kr710_reset);
}  // namespace
