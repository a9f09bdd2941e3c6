// Terminal input decoder: the bytes a terminal sends, with the time they
// arrived, become BIOS key codes, shift flags, mouse reports in cells and
// breaks.  Pure: no device, no globals; the terminal backend feeds it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TermEvent {
  enum Kind : uint8_t { KEY, MOUSE, BREAK, WHEEL };
  Kind kind = KEY;
  uint16_t code = 0;     // KEY: scan code x 256 + character
  int shift = 0;         // KEY, MOUSE: KF_* flags as far as the terminal tells
  int col = 0, row = 0;  // MOUSE, WHEEL: cell, from 0; (DISP_COLS, DISP_ROWS)
                         // beside the screen, where a click hits nothing
  int buttons = 0;       // MOUSE: MSM_LEFT | MSM_RIGHT | MSM_MIDDLE held
  int wheel = 0;         // WHEEL: -1 up (away from the user), 1 down
};

// A key string of the running terminal and the key it stands for.
struct TermKeyString {
  std::string seq;
  uint16_t code;
  int shift;
};

// Terminfo capabilities worth asking for, with their keys.
struct TermKeyCap {
  const char* name;
  uint16_t code;
  int shift;
};
extern const TermKeyCap term_key_caps[];
extern const size_t term_key_caps_count;

class TermInput {
public:
  explicit TermInput(int esc_delay_ms = 25);

  // The terminal's own key strings (from terminfo); they win over the
  // built-in knowledge of xterm, rxvt and Linux console sequences.
  void set_key_strings(const std::vector<TermKeyString>& keys);
  void set_esc_delay(int ms);

  // Bytes that arrived at now_ms (a monotonic clock).  Decoded events are
  // appended to out; an incomplete sequence waits for more.
  void feed(const void* data, size_t n, long now_ms, std::vector<TermEvent>& out);
  // Time passed with no bytes: a lone Esc becomes the Esc key once its delay
  // is over, a partial sequence is dropped.
  void tick(long now_ms, std::vector<TermEvent>& out);
  // Milliseconds until tick must be called, or -1 when nothing waits.
  int next_timeout(long now_ms) const;
  bool waiting() const { return len_ > 0; }

  void reset();

  // What a sequence or a character means, for the tables and the tests.
  enum { MAX_SEQ = 48 };

private:
  unsigned char buf_[MAX_SEQ + 8];
  size_t len_ = 0;
  long last_ms_ = 0;
  bool skipping_ = false;  // the rest of an over-long sequence is thrown away
  int esc_delay_;
  int mouse_buttons_ = 0;
  int held_inside_ = 0;  // buttons whose press was on the screen
  std::vector<TermKeyString> keys_;

  void push(unsigned char b, long now_ms, std::vector<TermEvent>& out);
  void drain(std::vector<TermEvent>& out);
  void expire(std::vector<TermEvent>& out);
  long delay() const;
  // Length of the complete item at the buffer's start (0: needs more);
  // events for it are appended.
  size_t parse(std::vector<TermEvent>& out);
  size_t parse_escape(size_t at, bool alt, std::vector<TermEvent>& out);
  size_t parse_utf8(std::vector<TermEvent>& out);
  bool lookup(size_t from, size_t to, bool alt, std::vector<TermEvent>& out) const;
  void decode_csi(char prefix, const int* p, int np, unsigned char final, bool alt, std::vector<TermEvent>& out);
  void decode_ss3(const int* p, int np, unsigned char final, bool alt, std::vector<TermEvent>& out);
  void mouse(int b, int x, int y, bool release, bool legacy, std::vector<TermEvent>& out);
};
