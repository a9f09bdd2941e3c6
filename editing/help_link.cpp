/*
 * Passes help requests to a hooked viewer and registers a reset that unhooks it.
 */
#include "editing/help_link.h"
#include "platform/program_reset.h"

void (*help_hook)(int topic) = nullptr;

void show_help_topic(int topic) {
  if (help_hook) help_hook(topic);
}

namespace {
const ProgramReset registered(RESET_UI, "help_link", [] { help_hook = nullptr; });
}  // namespace
