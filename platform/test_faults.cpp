/*
 * Holds the single shared fault record; resetting assigns a fresh default one.
 */
#include "platform/test_faults.h"

TestFaults test_faults;

void test_faults_reset() { test_faults = TestFaults{}; }
