#include "model/setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/chanaloc.h"

Setup setup;

char (&curr_file)[CURR_FILE_SIZE] = setup.file;
int16_t& data_edited = setup.edited;
unsigned char (&eeprom_data)[EEPROM_SIZE] = setup.image;

void Setup::replace(const unsigned char* new_image, const char* name) {
  if (new_image != image) std::memcpy(image, new_image, sizeof image);
  extract(image);
  channels.init_group();
  rename(name);
  edited = 0;
  tell(SETUP_REPLACED);
}

void Setup::encode(unsigned char* out) {
  std::memcpy(out, image, sizeof image);
  format(out);
}

const unsigned char* Setup::encode_image() {
  format(image);
  return image;
}

void Setup::changed() {
  edited = 1;
  tell(SETUP_CHANGED);
}

void Setup::saved(const char* name) {
  rename(name);
  edited = 0;
}

void Setup::rename(const char* name) {
  if (name != file) std::snprintf(file, sizeof file, "%s", name);
}

void Setup::listen(SetupListener fn) {
  if (fn && std::find(listeners_.begin(), listeners_.end(), fn) == listeners_.end()) listeners_.push_back(fn);
}

void Setup::unlisten(SetupListener fn) { std::erase(listeners_, fn); }

void Setup::tell(SetupEvent e) {
  // A copy: a listener may leave while it is told.
  const std::vector<SetupListener> now = listeners_;
  for (SetupListener l : now) l(e);
}

void Setup::reset() {
  reset_blocks();
  std::memset(image, 0, sizeof image);
  std::snprintf(file, sizeof file, "DEFAULTV.K71");
  edited = 0;
  dir_.clear();
  listeners_.clear();
}
