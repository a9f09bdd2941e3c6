/*
 * Checks a loaded image and, when problems turn up, chirps and lists them in a warning box headed
 * by the file's name.
 */
#include "files/setup_notice.h"

#include <string>
#include <vector>

#include "model/setup_check.h"
#include "platform/shown_name.h"
#include "toolkit/waits.h"
#include "toolkit/colour_sets.h"
#include "toolkit/list_box.h"

void setup_check_notice(const unsigned char* image, const char* name) {
  const std::vector<SetupProblem> problems = setup_check(image);
  if (problems.empty()) return;
  char shown[96];
  shown_name(name, shown, sizeof shown);
  // The heading takes the first entry, so three problems make a box of four lines.
  std::vector<std::string> lines = {std::string("Loaded ") + shown + "; the check of the set-up finds:"};
  for (const SetupProblem& p : problems) lines.push_back("  " + p.text);
  chirp();
  list_box(" Not fit for a radio ", lines, warning_atr);
}
