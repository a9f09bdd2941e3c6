/*
 * Shows lines in a centred BigMenu, after cutting them and the title to fit the screen. The cut
 * copies, the pointers to them and the menu data are locals made before the box, so they outlive
 * it.
 */
#include "toolkit/list_box.h"

#include <memory>
#include <new>

#include "platform/console.h"
#include "toolkit/bmenu.h"
#include "toolkit/menu.h"

namespace {
enum { MOST_LINES = 15, WIDEST = DISP_COLS - 4 };
}  // namespace

void list_box(const char* title, const std::vector<std::string>& lines, const unsigned char* colours) {
  // The title step below uses cut[0], so there must be a line.
  if (lines.empty()) return;
  std::string head = title;
  if (head.size() > WIDEST - 2) head.resize(WIDEST - 2);
  std::vector<std::string> cut;
  cut.reserve(lines.size());
  for (const std::string& l : lines) cut.push_back(l.size() > WIDEST ? l.substr(0, WIDEST) : l);
  // The box is as wide as its widest line: the title must fit on its frame.
  if (cut[0].size() < head.size() + 2) cut[0].resize(head.size() + 2, ' ');
  // These pointers reach into the strings of cut, which must not change from here on.
  std::vector<const char*> items;
  for (const std::string& l : cut) items.push_back(l.c_str());
  const zMenuData data = {static_cast<int16_t>(items.size()), items.data(), nullptr, nullptr};
  const int width = zMenu::widest(&data) + 4;
  const int shown = static_cast<int>(cut.size()) < MOST_LINES ? static_cast<int>(cut.size()) : MOST_LINES;
  // The 2 is for the frame: 20 lines show 15, take 17 rows and start at row 4 of a 25-row screen.
  const int row = (DISP_ROWS - shown - 2) / 2;
  const int col = width >= DISP_COLS ? 0 : (DISP_COLS - width) / 2;
  std::unique_ptr<BigMenu> box(new (std::nothrow)
                                   BigMenu(row, col, MOST_LINES, colours, nullptr, &data, nullptr, nullptr, 0));
  if (!box) return;
  box->title(head.c_str());
  box->select(1);
}
