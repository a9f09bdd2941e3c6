// Help for the screens of this layer, without depending on the help viewer:
// the main program points help_hook at it.
#pragma once

extern void (*help_hook)(int topic);
// Shows a help topic, or nothing while no viewer is hooked.
void show_help_topic(int topic);
