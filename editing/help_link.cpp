#include "editing/help_link.h"

void (*help_hook)(int topic) = nullptr;

void show_help_topic(int topic) {
  if (help_hook) help_hook(topic);
}
