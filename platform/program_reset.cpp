/*
 * Keeps one list of reset functions sorted by layer and then by name. Registration inserts each at
 * its place, so running the resets or listing their names is a plain walk.
 */
#include "platform/program_reset.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  ResetLayer layer;
  // Only the pointer is kept, so the text must outlive the list.
  const char* name;
  program_reset_fn fn;
};

// Function-local, so that registrations made while other files' statics are
// built find it ready whatever the initialisation order.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

void program_reset_add(ResetLayer layer, const char* name, program_reset_fn fn) {
  std::vector<Entry>& list = entries();
  for (const Entry& e : list)
    if (e.fn == fn) return;
  Entry added{layer, name, fn};
  auto at = std::upper_bound(list.begin(), list.end(), added, [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return std::strcmp(a.name, b.name) < 0;
  });
  list.insert(at, added);
}

void program_reset() {
  for (const Entry& e : entries()) e.fn();
}

const char* program_reset_names() {
  // The returned pointer leads into this static string, which the next call rewrites.
  static std::string names;
  names.clear();
  for (const Entry& e : entries()) {
    if (!names.empty()) names += ' ';
    names += e.name;
  }
  return names.c_str();
}
