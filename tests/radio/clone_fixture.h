// Shared by the clone tests: the transfer boxes' cells, the screens seen at
// each wait for a key, frames as a radio sends them, and radios on the
// scripted line.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keyboard.h"
#include "radio/clone_frame.h"
#include "support/scripted_line.h"

namespace clone_fixture {

// Cells inside the transfer boxes (both have their interior at 7, 21).
const int MSG_ROW = 10, UP_MSG_COL = 31, DOWN_MSG_COL = 26;
const int BAR_ROW = 12, BAR_COL = 31, SPIN_COL = 41, PCT_COL = 45;

// Screens seen whenever the program waited for a key with none scripted,
// and the keys that answer those waits (install answer_stall as the
// headless stall handler).
inline std::vector<std::string> shots;
inline std::deque<uint16_t> answers;

inline void answer_stall() {
  shots.push_back(headless::screen_text());
  if (answers.empty()) throw std::runtime_error("waited for input with none scripted");
  kbd_push(answers.front(), 0);
  answers.pop_front();
}

inline bool shows(const std::string& screen, int row, int col, const std::string& text) {
  size_t at = static_cast<size_t>(row) * (DISP_COLS + 1) + col;
  return screen.compare(at, text.size(), text) == 0;
}

typedef std::vector<unsigned char> Bytes;

// A frame as a radio sends it; a block above 7 carries block 0's bytes.
inline Bytes frame_of(const unsigned char* img, int block, unsigned char start = CLONE_START) {
  unsigned char f[CLONE_FRAME_LEN];
  clone_build_frame(img, block < CLONE_BLOCKS ? block : 0, f);
  f[0] = start;
  f[3] = static_cast<unsigned char>(block);
  f[CLONE_CHECK_POS] = clone_sum(f, CLONE_CHECK_POS);
  return Bytes(f, f + CLONE_FRAME_LEN);
}

const long long MS = 1000000LL;

// A radio that sends: the first chunk after first_after, each next one
// 5 ms after the program answered the one before.
class SendingRadio {
public:
  void start(ScriptedLine& line, std::vector<Bytes> chunks, long long first_after = 1000 * MS) {
    chunks_ = std::move(chunks);
    next_ = 1;
    line.arrive(chunks_[0], first_after);
    line.on_sent = [this, &line](unsigned char) {
      if (next_ < chunks_.size()) line.arrive(chunks_[next_++], 5 * MS);
    };
  }
  std::vector<Bytes>& chunks() { return chunks_; }

private:
  std::vector<Bytes> chunks_;
  size_t next_ = 0;
};

// A radio that takes frames: each 261 bytes are answered, 5 ms after the
// last, with reply(block).
inline void radio_takes(ScriptedLine& line, std::function<Bytes(int)> reply) {
  line.on_sent = [&line, reply](unsigned char) {
    if (line.sent.size() % CLONE_FRAME_LEN == 0)
      line.arrive(reply(static_cast<int>(line.sent.size() / CLONE_FRAME_LEN) - 1), 5 * MS);
  };
}

}  // namespace clone_fixture
