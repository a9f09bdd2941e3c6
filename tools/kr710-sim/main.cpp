// kr710-sim: the radio's side of the clone link on a pseudo-terminal.
#include <signal.h>
#include <cstdio>
#include <string>
#include "sim.h"

namespace {
kr710sim::Sim* running = nullptr;
void on_signal(int) {
  if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
  kr710sim::Options o;
  std::string err;
  int p = kr710sim::parse_args(argc, argv, o, err);
  if (p == 2) {
    std::fputs(kr710sim::usage(), stdout);
    return 0;
  }
  if (p == 0) {
    std::fprintf(stderr, "kr710-sim: %s\n(kr710-sim --help for the options)\n", err.c_str());
    return 2;
  }
  kr710sim::Sim sim(o);
  if (!sim.open(err)) {
    std::fprintf(stderr, "kr710-sim: %s\n", err.c_str());
    return 1;
  }
  std::printf("%s\n", sim.device());
  std::fflush(stdout);
  if (!o.quiet) {
    std::printf("point the program at it: MOLA_COM1=%s mola\n", sim.device());
    std::fflush(stdout);
  }
  // Ctrl+C ends the session cleanly, so the spacing record is still written.
  running = &sim;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int r = sim.run();
  sim.linger(2000);
  running = nullptr;
  if (!o.spacing_path.empty()) {
    if (!kr710sim::write_spacing(sim.rx_ns(), o.spacing_path, o.spacing_list, err)) {
      std::fprintf(stderr, "kr710-sim: %s\n", err.c_str());
      return 1;
    }
    kr710sim::SpacingStats s = kr710sim::spacing_stats(sim.rx_ns());
    if (!o.quiet)
      std::printf("received %ld bytes, smallest spacing %.3f ms; record in %s\n", s.bytes, s.min_ms,
                  o.spacing_path.c_str());
  }
  return r == 0 ? 0 : 1;
}
