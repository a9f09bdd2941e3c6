// The set-up: the radio image (eeprom_data), the blocks decoded from it
// (hardware, channels, common, control, misc, signal, mrecall), the name of
// the file it belongs to (curr_file) and whether it holds unsaved changes
// (data_edited).  A new set-up comes in only through replace(), and whoever
// shows the set-up hears of it through one signal:
//
//   void on_setup(SetupEvent e) { ... redraw ... }
//   setup.listen(on_setup);                 // once; a second listen is ignored
//   setup.replace(image, "RADIO.K71");      // after Open, Upload, an import
//   unsigned char out[EEPROM_SIZE];
//   setup.encode(out);                      // what Save or Download would write
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "model/image.h"

enum { CURR_FILE_SIZE = 80 };

enum SetupEvent {
  SETUP_REPLACED,  // a new set-up: the table starts again on its group's first channel
  SETUP_CHANGED,   // the blocks were changed in place (an import): shown again as they stand
};

using SetupListener = void (*)(SetupEvent);

class Setup {
public:
  unsigned char image[EEPROM_SIZE] = {};       // eeprom_data
  char file[CURR_FILE_SIZE] = "DEFAULTV.K71";  // curr_file
  int16_t edited = 0;                          // data_edited

  // Takes a whole new image: decodes it into the blocks, frames the
  // table's group, names it and marks it unchanged, then tells the
  // listeners.
  void replace(const unsigned char* new_image, const char* name);
  // The image that Save or Download would write, into out (EEPROM_SIZE
  // bytes); the set-up itself is untouched.
  void encode(unsigned char* out);
  // Encodes the blocks into the image itself, as a save or a download does
  // before its bytes go out; answers the image.
  const unsigned char* encode_image();
  // The encoded set-up is now in the file name: it is the unchanged set-up.
  void saved(const char* name);
  void rename(const char* name);
  // The blocks were changed in place by a command of their own (an
  // import): marks the set-up changed and tells the listeners.
  void changed();

  // The directory a relative file name is taken from ("": the start
  // directory).
  const std::string& file_dir() const { return dir_; }
  void set_file_dir(const std::string& dir) { dir_ = dir; }

  void listen(SetupListener fn);
  void unlisten(SetupListener fn);

  // The program-start state: an all-zero image, the blocks' defaults, the
  // start-up name, no listeners (tests).
  void reset();

private:
  void tell(SetupEvent e);

  std::vector<SetupListener> listeners_;
  std::string dir_;
};

extern Setup setup;

// The design's names for the set-up's parts.
extern char (&curr_file)[CURR_FILE_SIZE];
extern int16_t& data_edited;
