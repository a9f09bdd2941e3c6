// mola-picture DATAFILE OUT.svg: runs the main screen on the in-memory
// console with DATAFILE loaded, at 12:00:00 in colour, and draws the screen
// it waits on as an SVG picture.  Nothing is written beside DATAFILE.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/kr710.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "screen_svg.h"
#include "toolkit/eq.h"
#include "toolkit/rtc.h"

namespace {

unsigned short cells[DISP_ROWS * DISP_COLS];
bool taken = false;

// The program waits for a key: the screen is complete.  Take it and quit.
void take_picture() {
  if (!taken) {
    for (int r = 0; r < DISP_ROWS; ++r)
      for (int c = 0; c < DISP_COLS; ++c)
        cells[r * DISP_COLS + c] = static_cast<unsigned short>(headless::attr(r, c) << 8 | headless::ch(r, c));
    taken = true;
  }
  headless::key(K_CTRL_F1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mola-picture DATAFILE OUT.svg\n");
    return 2;
  }
  std::string data = argv[1];
  std::string dir = ".", name = data;
  if (size_t slash = data.rfind('/'); slash != std::string::npos) {
    dir = slash ? data.substr(0, slash) : "/";
    name = data.substr(slash + 1);
  }
  if (name.empty() || name.size() >= sizeof curr_file) {
    std::fprintf(stderr, "mola-picture: %s: not a data file name\n", argv[1]);
    return 2;
  }
  // The picture is opened first: a relative name is taken from where we
  // were started, before the program's directory is the data file's.
  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "mola-picture: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "mola-picture: %s: %s\n", dir.c_str(), std::strerror(errno));
    std::fclose(out);
    return 1;
  }

  headless::start();
  zRTClock::current_clock = nullptr;
  zEQ.reset();
  set_colour_sets(VDU_COLOR);
  std::snprintf(curr_file, sizeof curr_file, "%s", name.c_str());
  headless::set_stall_handler(take_picture);
  headless::pause_ms(200);  // the menu bar clock shows at its first tick
  kr710();

  int ok = taken && write_screen_svg(out, cells, DISP_ROWS, DISP_COLS);
  if (std::fclose(out) != 0) ok = 0;
  if (!ok) {
    std::fprintf(stderr, "mola-picture: %s: the picture could not be written\n", argv[2]);
    return 1;
  }
  return 0;
}
