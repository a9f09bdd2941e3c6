/*
 * Holds a set-up as decoded blocks and raw image together, and records edits to it for undo. The
 * outermost begin_step takes a full snapshot, and end_step stores the records, blocks and file
 * parts that differ from it. step_back writes one stored side back, for undo and redo alike.
 * Unsaved changes are found by encoding the blocks and comparing the result with kept_, so code
 * that changes the blocks must finish with end_step or changed for edited to follow.
 */
#include "model/setup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "model/chanaloc.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/signal.h"

using Image = std::array<unsigned char, EEPROM_SIZE>;

namespace {
enum { ALL_CHANNELS = 100, SPECIAL_RECORDS = 3 };

// The blocks but the channel records, which change one at a time.
struct Blocks {
  int8_t group_size[GROUP_COUNT];
  int16_t left;
  Hardware hardware;
  CommonParams common;
  ControlParams control;
  MiscParams misc;
  SignalParams signal;
  MRParams mrecall;
  bool operator==(const Blocks&) const = default;
};

// What a replace changes besides the blocks.
struct FilePart {
  Image image;
  std::string name, dir;
  // The value of kept_ at that time, so that undoing a replace also brings back what edited is
  // measured against.
  Image kept;
  bool operator==(const FilePart&) const = default;
};

struct View {
  int16_t cur_group, top, cursor, column;
};

// One index over both arrays: 0 to 99 are channels.ch, 100 to 102 are channels.mem, so 101 is
// mem[1].
Channel& record(int i) { return i < ALL_CHANNELS ? channels.ch[i] : channels.mem[i - ALL_CHANNELS]; }

}  // namespace

// The whole set-up as a step starts.
struct SetupParts {
  Channel records[ALL_CHANNELS + SPECIAL_RECORDS];
  Blocks blocks;
  FilePart file;
  View view;
};

struct SetupHistoryStep {
  struct Record {
    int16_t index;
    Channel before, after;
  };
  std::vector<Record> records;
  std::unique_ptr<Blocks> blocks_before, blocks_after;
  std::unique_ptr<FilePart> file_before, file_after;
  View view_before, view_after;
};

namespace {

Blocks blocks_now() {
  Blocks b;
  std::memcpy(b.group_size, channels.group_size, sizeof b.group_size);
  b.left = channels.left;
  b.hardware = hardware;
  b.common = common;
  b.control = control;
  b.misc = misc;
  b.signal = mola::signal;
  b.mrecall = mrecall;
  return b;
}

void put_blocks(const Blocks& b) {
  std::memcpy(channels.group_size, b.group_size, sizeof b.group_size);
  channels.left = b.left;
  hardware = b.hardware;
  common = b.common;
  control = b.control;
  misc = b.misc;
  mola::signal = b.signal;
  mrecall = b.mrecall;
}

View view_now() { return {channels.cur_group, channels.top, channels.cursor, channels.column}; }

// The view as it was, as far as the groups now allow it.
void put_view(const View& v) {
  channels.cur_group = v.cur_group;
  channels.init_group();
  channels.column = v.column;
  // cursor counts from 0 but first and last from 1, hence the + 1. If the group or the cursor no
  // longer fits, the view left by init_group stays.
  if (channels.cur_group != v.cur_group || v.cursor + 1 < channels.first || v.cursor + 1 > channels.last) return;
  channels.cursor = v.cursor;
  // The cursor must lie within 12 rows from the top. With first 1 and cursor 30 the top may be 20
  // to 31, so a saved 15 becomes 20. The check above keeps lowest from passing cursor + 1, which
  // clamp requires.
  const int lowest = std::max<int>(channels.first, v.cursor + 1 - 11);
  channels.top = static_cast<int16_t>(std::clamp<int>(v.top, lowest, v.cursor + 1));
}

}  // namespace

Setup setup;

char (&curr_file)[CURR_FILE_SIZE] = setup.file;
int16_t& data_edited = setup.edited;
unsigned char (&eeprom_data)[EEPROM_SIZE] = setup.image;

// Defined here because the unique_ptr members need SetupParts and SetupHistoryStep complete to
// delete them.
Setup::Setup() = default;
Setup::~Setup() = default;

void Setup::replace(const unsigned char* new_image, const char* name) {
  if (new_image != image) std::memcpy(image, new_image, sizeof image);
  extract(image);
  channels.init_group();
  rename(name);
  // Encodes the blocks just decoded rather than copying new_image, so bytes altered by decoding
  // and encoding do not count as an edit.
  keep_encoded();
  replaced_ = true;
  tell(SETUP_REPLACED);
}

// out must be a buffer other than image. The copy comes first because format leaves the carried
// and hardware bytes as it finds them.
void Setup::encode(unsigned char* out) {
  std::memcpy(out, image, sizeof image);
  format(out);
}

const unsigned char* Setup::encode_image() {
  format(image);
  return image;
}

void Setup::changed() {
  follow_kept();
  tell(SETUP_CHANGED);
}

void Setup::mark_unchanged() { keep_encoded(); }

void Setup::keep_encoded() {
  encode(kept_);
  edited = 0;
}

// Compares encoded bytes, so a value changed and then put back gives edited 0, and so does a
// change that format does not write, such as one to the hardware block alone.
void Setup::follow_kept() {
  unsigned char now[EEPROM_SIZE];
  encode(now);
  edited = std::memcmp(now, kept_, sizeof now) != 0 ? 1 : 0;
}

void Setup::saved(const char* name) {
  rename(name);
  keep_encoded();
}

void Setup::sent() { keep_encoded(); }

void Setup::rename(const char* name) {
  // name may be file itself, which snprintf must not read while writing it. A longer name is cut
  // to 79 characters.
  if (name != file) std::snprintf(file, sizeof file, "%s", name);
}

namespace {
void take(SetupParts& p, const Setup& s, const unsigned char* kept) {
  for (int i = 0; i < ALL_CHANNELS + SPECIAL_RECORDS; ++i) p.records[i] = record(i);
  p.blocks = blocks_now();
  std::memcpy(p.file.image.data(), s.image, EEPROM_SIZE);
  p.file.name = s.file;
  p.file.dir = s.file_dir();
  std::memcpy(p.file.kept.data(), kept, EEPROM_SIZE);
  p.view = view_now();
}
}  // namespace

void Setup::begin_step() {
  if (depth_++ > 0) return;
  if (!start_) start_ = std::make_unique<SetupParts>();
  take(*start_, *this, kept_);
  replaced_ = false;
}

void Setup::end_step() {
  // An end without a begin is ignored, and an inner end only lowers depth_.
  if (depth_ == 0 || --depth_ > 0) return;
  const SetupParts& was = *start_;
  auto step = std::make_unique<SetupHistoryStep>();
  for (int i = 0; i < ALL_CHANNELS + SPECIAL_RECORDS; ++i)
    if (!(record(i) == was.records[i])) step->records.push_back({static_cast<int16_t>(i), was.records[i], record(i)});
  const Blocks now = blocks_now();
  if (!(now == was.blocks)) {
    step->blocks_before = std::make_unique<Blocks>(was.blocks);
    step->blocks_after = std::make_unique<Blocks>(now);
  }
  if (replaced_) {
    // Only a replace brings in another image and name: a save or a
    // download changes them too, and is no step to undo.
    SetupParts after;
    take(after, *this, kept_);
    step->file_before = std::make_unique<FilePart>(was.file);
    step->file_after = std::make_unique<FilePart>(after.file);
    replaced_ = false;
  }
  // A moved cursor alone is no step: the views are stored only beside a real change.
  if (step->records.empty() && !step->blocks_before && !step->file_before) return;
  step->view_before = was.view;
  step->view_after = view_now();
  undo_.push_back(std::move(step));
  redo_.clear();
  follow_kept();
}

void Setup::step_back(bool forward) {
  auto& from = forward ? redo_ : undo_;
  auto& to = forward ? undo_ : redo_;
  std::unique_ptr<SetupHistoryStep> step = std::move(from.back());
  from.pop_back();
  for (const SetupHistoryStep::Record& r : step->records) record(r.index) = forward ? r.after : r.before;
  if (step->blocks_before) put_blocks(forward ? *step->blocks_after : *step->blocks_before);
  if (step->file_before) {
    // there is the side being restored, here the side being left.
    const FilePart& there = forward ? *step->file_after : *step->file_before;
    const FilePart& here = forward ? *step->file_before : *step->file_after;
    std::memcpy(image, there.image.data(), sizeof image);
    // The name and the set-up it was loaded as come back only while no
    // save has moved them on since.
    if (here.name == file && here.dir == dir_ && std::memcmp(here.kept.data(), kept_, sizeof kept_) == 0) {
      rename(there.name.c_str());
      dir_ = there.dir;
      std::memcpy(kept_, there.kept.data(), sizeof kept_);
    }
  }
  put_view(forward ? step->view_after : step->view_before);
  to.push_back(std::move(step));
  follow_kept();
  // Inside an open step the undo itself is no change to record.
  if (depth_ > 0) {
    // Takes the snapshot afresh, so that end_step compares with the restored state.
    take(*start_, *this, kept_);
    replaced_ = false;
  }
  tell(SETUP_RESTORED);
}

bool Setup::undo() {
  if (undo_.empty()) return false;
  step_back(false);
  return true;
}

bool Setup::redo() {
  if (redo_.empty()) return false;
  step_back(true);
  return true;
}

std::size_t Setup::history_bytes() const {
  std::size_t n = 0;
  for (const auto* list : {&undo_, &redo_})
    for (const auto& s : *list) {
      n += sizeof(SetupHistoryStep) + sizeof s + s->records.capacity() * sizeof(SetupHistoryStep::Record);
      if (s->blocks_before) n += 2 * sizeof(Blocks);
      if (s->file_before)
        n += 2 * sizeof(FilePart) + s->file_before->name.capacity() + s->file_before->dir.capacity() +
             s->file_after->name.capacity() + s->file_after->dir.capacity();
    }
  return n;
}

void Setup::listen(SetupListener fn) {
  if (fn && std::find(listeners_.begin(), listeners_.end(), fn) == listeners_.end()) listeners_.push_back(fn);
}

void Setup::unlisten(SetupListener fn) { std::erase(listeners_, fn); }

// A listener that leaves during the round still gets this event, and one that joins waits for the
// next.
void Setup::tell(SetupEvent e) {
  // A copy: a listener may leave while it is told.
  const std::vector<SetupListener> now = listeners_;
  for (SetupListener l : now) l(e);
}

// Zeroes the image before keep_encoded, which starts from it. With depth_ at 0, the end of a step
// still open is ignored.
void Setup::reset() {
  reset_blocks();
  std::memset(image, 0, sizeof image);
  std::snprintf(file, sizeof file, "DEFAULTV.K71");
  edited = 0;
  dir_.clear();
  listeners_.clear();
  undo_.clear();
  redo_.clear();
  depth_ = 0;
  replaced_ = false;
  // Nothing to save yet.
  keep_encoded();
}
