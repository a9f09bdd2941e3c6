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
  if (p == 2 || p == 3) {
    std::fputs(p == 2 ? kr710sim::usage() : "kr710-sim " MOLA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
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
  // The first line is what to point the program at: the link when there
  // is one, since it stays right when the line is made anew.
  const char* where = o.link_path.empty() ? sim.device() : o.link_path.c_str();
  std::printf("%s\n", where);
  std::fflush(stdout);
  if (!o.quiet) {
    if (!o.link_path.empty()) std::printf("%s -> %s\n", o.link_path.c_str(), sim.device());
    std::printf("point the program at it: MOLA_COM1=%s mola\n", where);
    std::fflush(stdout);
  }
  // Ctrl+C ends the session cleanly, so the spacing record is still written
  // and the link removed.
  running = &sim;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int r = sim.run();
  int sessions = 1;
  while (o.repeat && !sim.stop_requested()) {
    if (!sim.next_session(err)) {
      std::fprintf(stderr, "kr710-sim: %s\n", err.c_str());
      r = 1;
      break;
    }
    if (!o.quiet) {
      std::printf("ready for transfer %d\n", ++sessions);
      std::fflush(stdout);
    }
    r = sim.run();
  }
  if (o.repeat && sim.stop_requested()) r = 0;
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
