// Runs the radio simulator on a thread of the test, over a pseudo-terminal.
//
//   SimRunner sim(opts);                  // starts it
//   port.open_path(sim.device());
//   ...
//   int r = sim.join();                   // or sim.stop_and_join()
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "sim.h"

class SimRunner {
public:
  explicit SimRunner(kr710sim::Options o) : repeat_(o.repeat), sim_((o.quiet = true, o)) {
    std::string err;
    ok_ = sim_.open(err) == 1;
    EXPECT_TRUE(ok_) << err;
    // --repeat: one session after another until stopped, as the program does.
    if (ok_)
      th_ = std::thread([this] {
        result_ = sim_.run();
        std::string e;
        while (sim_options_repeat() && !sim_.stop_requested() && sim_.next_session(e)) result_ = sim_.run();
      });
  }
  ~SimRunner() { stop_and_join(); }
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  bool ok() const { return ok_; }
  const char* device() const { return sim_.device(); }
  // Waits for the session to end by itself; its result.
  int join() {
    if (th_.joinable()) th_.join();
    return result_;
  }
  int stop_and_join() {
    if (th_.joinable()) {
      sim_.stop();
      th_.join();
    }
    return result_;
  }
  // Only after join().
  const kr710sim::Sim& sim() const { return sim_; }

private:
  bool sim_options_repeat() const { return repeat_; }
  bool repeat_;
  kr710sim::Sim sim_;
  bool ok_ = false;
  std::thread th_;
  int result_ = -1;
};
