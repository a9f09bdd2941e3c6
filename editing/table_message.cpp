/*
 * Holds one pending line: a later table_say() replaces an earlier one, and taking it leaves none.
 */
#include "editing/table_message.h"
#include "platform/program_reset.h"

namespace {
std::string pending;
const ProgramReset registered(RESET_UI, "table_message", [] { pending.clear(); });
}  // namespace

void table_say(const std::string& text) { pending = text; }

std::string table_take_message() {
  std::string out;
  out.swap(pending);
  return out;
}
