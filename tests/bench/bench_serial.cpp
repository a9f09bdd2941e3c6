// Full-rate clone transfers over the radio simulator on a pseudo-terminal:
// how long the eight frames take each way, and how far apart the program's
// bytes arrived.  Prints its figures; asserts nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include "platform/headless.h"
#include "platform/pacing.h"
#include "platform/serial.h"
#include "radio/clone_frame.h"
#include "sim.h"

namespace {

// Both arguments are mono_ns() readings in nanoseconds.
double secs(long long a, long long b) { return (b - a) / 1e9; }

// Here the program is the sender: it writes each frame and waits for the reply, while the
// simulator receives on its own thread.
int bench_download(const unsigned char* img) {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_DOWNLOAD;
  o.quiet = true;
  o.idle_timeout_ms = 5000;
  kr710sim::Sim sim(o);
  std::string err;
  if (!sim.open(err)) {
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    return 1;
  }
  int result = -1;
  std::thread th([&] { result = sim.run(); });
  SerialPort port;
  if (!port.open_path(sim.device())) {
    std::fprintf(stderr, "%s\n", port.message());
    // Destroying a thread that is still joinable ends the program, and this one uses sim and
    // result by reference, so it is stopped and joined before the early return.
    sim.stop();
    th.join();
    return 1;
  }
  long long t0 = mono_ns();
  int accepted = 0;
  // The program's own view: when each write went out.
  long long prev = 0, min_gap = -1;
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(img, b, f);
    for (unsigned char c : f) {
      if (!port.send_byte(c)) break;
      long long now = mono_ns();
      // A prev of 0 means no byte yet, and a min_gap of -1 no gap yet. Gaps across a frame
      // boundary include the wait for the reply, but only the smallest is kept.
      if (prev && (min_gap < 0 || now - prev < min_gap)) min_gap = now - prev;
      prev = now;
    }
    unsigned char r = 0;
    // A late or different reply leaves the frame uncounted; it is not sent again, and the loop
    // goes on to the next block.
    if (port.receive(r, 2000) == RX_BYTE && r == CLONE_ACK) ++accepted;
  }
  long long t1 = mono_ns();
  // The simulator's thread writes result and the receive times, so they are read only after the
  // join.
  th.join();
  kr710sim::SpacingStats s = kr710sim::spacing_stats(sim.rx_ns());
  std::printf("download: %d of 8 frames accepted, %ld bytes in %.3f s (%.0f bytes/s), spacing %.2f ms\n", accepted,
              s.bytes, secs(t0, t1), s.bytes / secs(t0, t1), port.spacing_ns() / 1e6);
  std::printf("          sent spacing (program's clock): min %.3f ms\n", min_gap / 1e6);
  std::printf("          received spacing: min %.3f ms, mean %.3f ms, max %.3f ms, %ld below 4.58 ms\n", s.min_ms,
              s.mean_ms, s.max_ms, s.below_two_chars);
  return result == 0 ? 0 : 1;
}

int bench_upload(const unsigned char* img) {
  char path[] = "/tmp/mola-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, img, CLONE_IMAGE_LEN) != CLONE_IMAGE_LEN) return 1;
  close(fd);
  kr710sim::Options o;
  o.mode = kr710sim::MODE_UPLOAD;
  o.image_path = path;
  o.quiet = true;
  o.delay_ms = 50;
  kr710sim::Sim sim(o);
  std::string err;
  int ok = sim.open(err);
  // Removing the file before ok is tested leaves nothing behind on either path.
  unlink(path);
  if (!ok) {
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    return 1;
  }
  int result = -1;
  std::thread th([&] { result = sim.run(); });
  SerialPort port;
  if (!port.open_path(sim.device())) {
    std::fprintf(stderr, "%s\n", port.message());
    sim.stop();
    th.join();
    return 1;
  }
  // Zero-filled, so a block that never arrives shows up as a difference in the final comparison.
  unsigned char got[CLONE_IMAGE_LEN] = {};
  long long t0 = 0;
  int good = 0;
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    int i = 0;
    while (i < CLONE_FRAME_LEN) {
      if (port.receive(f[i], 3000) != RX_BYTE) break;
      // Until a start byte comes, i stays 0 and the next byte overwrites f[0], which drops
      // anything ahead of the frame.
      if (i == 0 && !clone_is_start(f[0])) continue;
      // Timing starts at the first frame's start byte, so the simulator's initial delay is left
      // out.
      if (i == 0 && b == 0) t0 = mono_ns();
      ++i;
    }
    if (i < CLONE_FRAME_LEN || clone_check_frame(f) != CF_OK) break;
    // The frame's own block number picks the place, not the loop counter: block 2 goes to byte
    // 512.
    std::memcpy(got + 256 * f[3], f + 4, 256);
    ++good;
    port.send_byte(CLONE_ACK);
  }
  long long t1 = mono_ns();
  th.join();
  // The time for the frame bytes alone, without replies or pauses: 8 x 261 characters of about
  // 2.29 ms make roughly 4.785 s.
  double line = 8.0 * static_cast<int>(CLONE_FRAME_LEN) * CHAR_TIME_NS / 1e9;
  std::printf("upload:   %d of 8 frames taken, image %s, %.3f s from the first byte (line time %.3f s)\n", good,
              std::memcmp(got, img, sizeof got) == 0 ? "intact" : "DIFFERS", secs(t0, t1), line);
  return result == 0 ? 0 : 1;
}

}  // namespace

int main() {
  headless::start();
  unsigned char img[CLONE_IMAGE_LEN];
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(i * 29 + 3);
  int r = bench_download(img);
  // The upload runs even if the download failed, and either failure makes the exit status 1.
  r |= bench_upload(img);
  return r;
}
