// Memory that tests refuse, all in one place.  The program reads each one
// through a single check where the real failure would come; outside tests
// they stay off.  (File failures come through platform/sys_calls.h.)
#pragma once

struct TestFaults {
  int screen_copies = 0;  // the next n saved-screen buffers of screen areas are refused
  int bit_vectors = 0;    // the next n bit-vector stores are refused
  int editor_copies = 0;  // the next n entry-text copies of line editors are refused
};

extern TestFaults test_faults;

// A countdown of refusals: true (and one fewer left) when this one is refused.
inline bool fault_due(int& countdown) {
  if (countdown <= 0) return false;
  --countdown;
  return true;
}

// All off again.
void test_faults_reset();
