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
//
// The edit history.  Every change to the set-up is one undo step, made by
// bracketing it:
//
//   {
//     SetupStep step;                       // or setup.begin_step() ... setup.end_step()
//     ... change channels, common, group_size, replace() ...
//   }                                        // the step is recorded here
//
// Steps nest and only the outermost one counts, so an operation that
// brackets itself and is run from a key the main loop brackets too is still
// one step.  A step that leaves the set-up as it found it records nothing
// and leaves data_edited alone; one that changes it clears what could be
// redone and sets data_edited to whether the encoded set-up now differs
// from the one last loaded, saved, uploaded or downloaded.
//
//   setup.undo(); setup.redo();             // false: nothing to undo / redo
//
// Both put back the blocks, the table's view (group, first row, cursor,
// column), and for a step that replaced the set-up its image and file name;
// then data_edited follows, and the listeners hear SETUP_RESTORED.  Called
// inside a step, they are not themselves recorded as a change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "model/image.h"

struct SetupParts;
struct SetupHistoryStep;

enum { CURR_FILE_SIZE = 80 };

enum SetupEvent {
  SETUP_REPLACED,  // a new set-up: the table starts again on its group's first channel
  SETUP_CHANGED,   // the blocks were changed in place (an import): shown again as they stand
  SETUP_RESTORED,  // undo or redo: the view is put back as it was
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
  // The encoded set-up is now in the radio.
  void sent();
  // What the set-up holds now counts as unchanged (a start with no file).
  void mark_unchanged();
  void rename(const char* name);
  // The blocks were changed in place by a command of their own (an
  // import): marks the set-up changed and tells the listeners.
  void changed();

  void begin_step();
  void end_step();
  bool undo();
  bool redo();
  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  // Memory the history holds, in bytes.
  std::size_t history_bytes() const;

  // The directory a relative file name is taken from ("": the start
  // directory).
  const std::string& file_dir() const { return dir_; }
  void set_file_dir(const std::string& dir) { dir_ = dir; }

  void listen(SetupListener fn);
  void unlisten(SetupListener fn);

  // The program-start state: an all-zero image, the blocks' defaults, the
  // start-up name, no listeners (tests).
  void reset();

  Setup();
  ~Setup();
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

private:
  void tell(SetupEvent e);
  void keep_encoded();
  void follow_kept();
  void step_back(bool forward);

  // The encoded set-up last loaded, saved, uploaded or downloaded.
  unsigned char kept_[EEPROM_SIZE] = {};
  int depth_ = 0;
  bool replaced_ = false;  // replace() ran inside the open step
  std::unique_ptr<SetupParts> start_;
  std::vector<std::unique_ptr<SetupHistoryStep>> undo_, redo_;

  std::vector<SetupListener> listeners_;
  std::string dir_;
};

extern Setup setup;

// One step for as long as it lives.
struct SetupStep {
  SetupStep() { setup.begin_step(); }
  ~SetupStep() { setup.end_step(); }
  SetupStep(const SetupStep&) = delete;
  SetupStep& operator=(const SetupStep&) = delete;
};

// The program-wide names of the set-up's parts.
extern char (&curr_file)[CURR_FILE_SIZE];
extern int16_t& data_edited;
