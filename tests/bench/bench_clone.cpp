// A full Download and a full Upload against the radio simulator pacing
// itself at the real line rate: each transfer's time against its floor, the
// closest two bytes sent came to each other, and the program's CPU time.
//
//   bench_clone                       the spacing in force (MOLA_BYTE_SPACING_MS)
//
// The program runs on a console that waits in real time and answers its
// questions itself.
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/files.h"
#include "model/image.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/pacing.h"
#include "radio/clone.h"
#include "radio/clone_frame.h"
#include "sim.h"
#include "toolkit/eq.h"

namespace {

const double CHAR_S = CHAR_TIME_NS / 1e9;

double thread_cpu_s() {
  rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Real time, no display.  It notes when a transfer shows that it has begun
// (" Please wait" in the box) and ended (the end mark inside the spinner's
// parentheses), and presses a key for the end pause and the last notice.
class RealTimeConsole : public ConsoleBackend {
public:
  long long start_ns = 0, end_ns = 0;
  double start_cpu = 0, end_cpu = 0;

  void arm() { start_ns = end_ns = 0; }
  bool start() override { return true; }
  void stop() override {}
  void beep(int, int) override {}
  long now_ms() override { return static_cast<long>(mono_ns() / 1000000); }
  long time_of_day_ms() override { return static_cast<long>(mono_ns() / 1000000 % 86400000L); }

  void present(const cell_t* cells, const CursorState&) override {
    auto ch = [cells](int r, int c) { return static_cast<unsigned char>(cells[r * DISP_COLS + c] & 0xFF); };
    if (!start_ns && ch(10, 32) == 'P' && ch(10, 33) == 'l') {
      start_ns = mono_ns();
      start_cpu = thread_cpu_s();
    }
    if (start_ns && !end_ns && ch(12, 42) == 0x02) {
      end_ns = mono_ns();
      end_cpu = thread_cpu_s();
      kbd_push(K_ENTER, 0);
    }
    if (end_ns && kbd_count() == 0) {
      std::string row;
      for (int c = 0; c < DISP_COLS; ++c) row += static_cast<char>(ch(9, c));
      if (row.find("Upload is completed") != std::string::npos) kbd_push(K_ENTER, 0);
    }
  }

  int wait_input(int timeout_ms, int extra_fd) override {
    if (extra_fd >= 0) {
      pollfd p{extra_fd, POLLIN, 0};
      return ::poll(&p, 1, timeout_ms) > 0 ? 1 : 0;
    }
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    return 0;
  }
};

RealTimeConsole console;

// The serial line, noting when each byte was handed to the device.
class TimedLine : public SerialCloneLine {
public:
  std::vector<long long> sent_ns;
  void reset() { sent_ns.clear(); }
  int send_byte(unsigned char c) override {
    int r = SerialCloneLine::send_byte(c);
    if (r) sent_ns.push_back(mono_ns());
    return r;
  }
};

// The gaps before each frame's check byte, and the median of the gaps
// between its data bytes, in ms.
struct CheckGaps {
  double min_ms = 0, median_ms = 0, data_median_ms = 0;
  int frames = 0;
};

double median(std::vector<long long> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] / 1e6;
}

CheckGaps check_gaps(const std::vector<long long>& t) {
  CheckGaps g;
  std::vector<long long> check, data;
  for (size_t f = 0; (f + 1) * CLONE_FRAME_LEN <= t.size(); ++f) {
    const long long* b = &t[f * CLONE_FRAME_LEN];
    check.push_back(b[CLONE_CHECK_POS] - b[CLONE_CHECK_POS - 1]);
    for (int i = 1; i < CLONE_CHECK_POS; ++i) data.push_back(b[i] - b[i - 1]);
  }
  g.frames = static_cast<int>(check.size());
  if (check.empty()) return g;
  g.min_ms = *std::min_element(check.begin(), check.end()) / 1e6;
  g.median_ms = median(check);
  g.data_median_ms = median(data);
  return g;
}

TimedLine line;

struct Result {
  double wall = 0, cpu = 0, min_gap_ms = 0, sent_gap_ms = 0;
  long below = 0, sent_below = 0;
  int sim_result = -1;
  CheckGaps sent_check, read_check;
};

Result run(kr710sim::Options o, bool up) {
  o.quiet = true;
  kr710sim::Sim sim(o);
  std::string err;
  Result res;
  if (!sim.open(err)) {
    std::fprintf(stderr, "bench_clone: %s\n", err.c_str());
    std::exit(1);
  }
  setenv("MOLA_COM1", sim.device(), 1);
  std::thread th([&] { res.sim_result = sim.run(); });
  console.arm();
  line.reset();
  kbd_flush();
  kbd_push(K_SPACE, 0);
  if (!up) kbd_push(K_SPACE, 0);
  if (up)
    upload();
  else
    download();
  sim.stop();
  th.join();
  if (!console.start_ns || !console.end_ns) {
    std::fprintf(stderr, "bench_clone: the %s did not complete (simulator: %s)\n", up ? "upload" : "download",
                 sim.log().c_str());
    std::exit(1);
  }
  res.wall = (console.end_ns - console.start_ns) / 1e9;
  res.cpu = console.end_cpu - console.start_cpu;
  kr710sim::SpacingStats s = kr710sim::spacing_stats(sim.rx_ns());
  res.min_gap_ms = s.min_ms;
  res.below = s.below_two_chars;
  kr710sim::SpacingStats w = kr710sim::spacing_stats(line.sent_ns);
  res.sent_gap_ms = w.min_ms;
  res.sent_below = w.below_two_chars;
  res.sent_check = check_gaps(line.sent_ns);
  res.read_check = check_gaps(sim.rx_ns());
  return res;
}

}  // namespace

int main() {
  headless::start();
  zEQ.reset();
  set_backend(&console);
  set_colour_sets(VDU_COLOR);
  files_reset();
  reset_model();
  com_port = 0;
  clone_set_line(&line);

  char img_path[] = "/tmp/bench-clone-XXXXXX";
  int fd = mkstemp(img_path);
  unsigned char img[CLONE_IMAGE_LEN];
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(i * 7 + 3);
  if (fd < 0 || write(fd, img, sizeof img) != static_cast<ssize_t>(sizeof img)) {
    std::fprintf(stderr, "bench_clone: cannot write %s\n", img_path);
    return 1;
  }
  close(fd);

  const long spacing = byte_spacing_ns();
  std::printf("clone link at 4800 baud, 8N2: a character is %.3f ms; bytes sent %.3f ms apart\n", CHAR_S * 1e3,
              spacing / 1e6);

  kr710sim::Options d;
  d.mode = kr710sim::MODE_DOWNLOAD;
  Result dl = run(d, false);
  // 2088 frame bytes at two character times, 8 replies at one, 8 x (110 + 165) ms.
  const double dl_floor = 2088 * 2 * CHAR_S + 8 * CHAR_S + 8 * 0.275;
  std::printf("download: %.3f s, floor %.3f s, ratio %.3f; CPU %.1f%% of wall\n", dl.wall, dl_floor, dl.wall / dl_floor,
              100.0 * dl.cpu / dl.wall);
  std::printf(
      "          smallest spacing of two bytes sent: %.3f ms as written (%ld below %.2f ms),"
      " %.3f ms as the simulator read them (%ld below)\n",
      dl.sent_gap_ms, dl.sent_below, 2 * CHAR_S * 1e3, dl.min_gap_ms, dl.below);
  const double check_want = spacing * 240.0 / 180 / 1e6;
  for (const CheckGaps* g : {&dl.sent_check, &dl.read_check})
    std::printf(
        "          check-byte gap %s: smallest %.3f ms, median %.3f ms over %d frames, against %.3f ms"
        " (240/180 of the spacing); data bytes' median gap %.3f ms\n",
        g == &dl.sent_check ? "as written" : "as read", g->min_ms, g->median_ms, g->frames, check_want,
        g->data_median_ms);

  kr710sim::Options u;
  u.mode = kr710sim::MODE_UPLOAD;
  u.image_path = img_path;
  u.delay_ms = 1000;  // the user's PTT, after the program's input flush
  Result ul = run(u, true);
  // Timed from byte 1 of the first frame: byte 0 goes on top.
  ul.wall += CHAR_S;
  // The simulator's 2088 characters, 8 x 220 ms around the replies, 8 replies.
  const double ul_floor = 2088 * CHAR_S + 8 * 0.220 + 8 * CHAR_S;
  // The simulator starts each frame as soon as it has the 0x06, while the
  // program's 110 ms after it still runs: only the last of those counts.
  const double ul_overlap_floor = 2088 * CHAR_S + 8 * 0.110 + 0.110 + 8 * CHAR_S;
  std::printf("upload:   %.3f s, floor %.3f s, ratio %.3f; CPU %.1f%% of wall\n", ul.wall, ul_floor, ul.wall / ul_floor,
              100.0 * ul.cpu / ul.wall);
  std::printf("          the pause after each 0x06 overlaps the next frame: floor %.3f s, ratio %.3f\n",
              ul_overlap_floor, ul.wall / ul_overlap_floor);
  unlink(img_path);
  if (dl.sim_result != 0 || ul.sim_result != 0) {
    std::fprintf(stderr, "bench_clone: the simulator saw a fault (download %d, upload %d)\n", dl.sim_result,
                 ul.sim_result);
    return 1;
  }
  return 0;
}
