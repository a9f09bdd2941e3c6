#include "radio/clone_engine.h"
#include <cstring>
#include "files/backups.h"

namespace {

enum {
  FLUSH_MS = 700,
  ACK_PAUSE_MS = 110,    // upload: before and after each 0x06
  FRAME_PAUSE_MS = 110,  // download: before each frame
  REPLY_PAUSE_MS = 165,  // download: after the check byte
  CHECK_GAP_180 = 60,    // download: the check byte's extra gap
  REPLY_TRIES = 15,
  KEY_SLICE_MS = 100  // longest wait on the line between stop questions
};

// How long before a byte's slot the line is looked at.
const long long LOOK_AHEAD_NS = 1000000LL;

// What one receive came to.
enum Got { GOT_BYTE, GOT_ERROR, GOT_STOP, GOT_FAILED };

CloneResult ended(CloneStatus s, int block, int code = 0) {
  CloneResult r{};
  r.status = s;
  r.block = block;
  r.code = code;
  return r;
}

// One transfer: the line, its observer and the one pacer for every pause.
class Transfer {
public:
  Transfer(CloneLine& l, CloneObserver& o) : line(l), obs(o) { pacer.reset(l.spacing_ns(), &l.clock()); }

  CloneLine& line;
  CloneObserver& obs;
  BytePacer pacer;
  int done = 0;  // frame bytes through the line

  long long now() { return line.clock().now_ns(); }

  void byte_done(int block, int pos) {
    obs.frame_byte(block, pos);
    obs.progress(++done, CLONE_TRANSFER_BYTES);
  }

  // A paced byte: 1 when it went out and had left before the next slot.
  // The transmitter and the byte's leaving are looked at ahead of the
  // slots, so that the time the looking takes delays no byte.
  int send_byte(unsigned char c) {
    if (!line.wait_writable()) return 0;
    pacer.wait_turn();
    int ok = line.send_byte(c);
    pacer.sent();
    if (!ok) return 0;
    long long look = pacer.next_slot_ns() - LOOK_AHEAD_NS;
    if (look < pacer.last_start_ns() + CHAR_TIME_NS) look = pacer.last_start_ns() + CHAR_TIME_NS;
    line.clock().wait_until(look);
    return (line.line_status() & (LSR_THR_EMPTY | LSR_TX_EMPTY)) ? 1 : 0;
  }

  // A pause of n 180ths of the byte spacing on top of the last byte's own.
  void spin_delay(int n) { pacer.extend(n); }
  // A pause on the same clock; the bytes after it start a fresh grid.
  void pause_ms(int n) { pacer.pause_ms(n); }

  // Input already there is thrown away; true when a stop came instead.
  bool flush_input() {
    const long long end = now() + FLUSH_MS * 1000000LL;
    for (;;) {
      long long left = end - now();
      if (left <= 0) return false;
      int ms = static_cast<int>((left + 999999) / 1000000);
      unsigned char b;
      int r = line.receive(b, ms < KEY_SLICE_MS ? ms : KEY_SLICE_MS);
      if (r == RX_FAILED) return false;  // the frame wait reports it
      if (r == RX_KEY && obs.stop_requested()) return true;
    }
  }

  // One byte within CLONE_REPLY_TIMEOUT_MS; GOT_ERROR for a time-out too.
  Got recv_timed(unsigned char& b) {
    b = 0;
    if (obs.stop_requested()) return GOT_STOP;
    const long long end = now() + CLONE_REPLY_TIMEOUT_MS * 1000000LL;
    for (;;) {
      long long left = end - now();
      int ms = left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
      switch (line.receive(b, ms < KEY_SLICE_MS ? ms : KEY_SLICE_MS)) {
        case RX_BYTE: return GOT_BYTE;
        case RX_ERROR: b = 0; return GOT_ERROR;
        case RX_TIMEOUT:
          if (ms <= KEY_SLICE_MS) return GOT_ERROR;
          break;
        case RX_KEY: break;
        default: return GOT_FAILED;
      }
      if (obs.stop_requested()) return GOT_STOP;
    }
  }

  // One byte with no time limit.
  Got recv_polled(unsigned char& b) {
    b = 0;
    for (;;) {
      if (obs.stop_requested()) return GOT_STOP;
      switch (line.receive(b, KEY_SLICE_MS)) {
        case RX_BYTE: return GOT_BYTE;
        case RX_ERROR: b = 0; return GOT_ERROR;
        case RX_FAILED: return GOT_FAILED;
        default: break;
      }
    }
  }

  // The status a failed receive ends an upload frame with.
  static CloneStatus upload_fault(Got g, CloneStatus line_error) {
    return g == GOT_STOP ? CLONE_ESC : g == GOT_FAILED ? CLONE_PORT_GONE : line_error;
  }
  // A send that failed: the line gone, or the given fault.
  CloneStatus send_fault(CloneStatus stuck) const { return line.failed() ? CLONE_PORT_GONE : stuck; }
  bool reply_after_stop();

  Got await_frame_start(unsigned char& c);
  CloneResult read_frame(unsigned char* image, CloneBlocks& blocks);
  CloneResult send_frame(const unsigned char* image, int block);
  CloneResult await_reply(int block);
};

// Each block once, 0 to 7, and the last only when all others are in:
// anything else would put bytes outside the image or leave holes in it.
bool block_in_order(const CloneBlocks& blocks, int b) {
  if (b >= CLONE_BLOCKS || blocks.has(b)) return false;
  return b < CLONE_BLOCKS - 1 || blocks.first_missing() == b;
}

// Upload: a frame start byte; anything else is skipped, for as long as it
// takes.  GOT_BYTE with the byte in c, GOT_STOP or GOT_FAILED.
Got Transfer::await_frame_start(unsigned char& c) {
  for (;;) {
    Got g = recv_timed(c);
    if (g == GOT_STOP || g == GOT_FAILED) return g;
    if (g == GOT_BYTE && clone_is_start(c)) return g;
  }
}

// Upload, one frame: the start byte, the header, the 256 bytes, the check
// byte; then the answer.
CloneResult Transfer::read_frame(unsigned char* image, CloneBlocks& blocks) {
  unsigned char f[CLONE_FRAME_LEN];
  Got g = await_frame_start(f[0]);
  if (g != GOT_BYTE) return ended(g == GOT_STOP ? CLONE_ESC : CLONE_PORT_GONE, -1);
  byte_done(-1, 0);
  for (int k = 1; k < CLONE_HEADER_LEN; ++k) {
    if ((g = recv_polled(f[k])) != GOT_BYTE) return ended(upload_fault(g, CLONE_COMM_ERROR), -1);
    if (k < CLONE_HEADER_LEN - 1) byte_done(-1, k);
  }
  const int b = f[CLONE_HEADER_LEN - 1];
  if (!block_in_order(blocks, b)) return ended(CLONE_COMM_ERROR, b < CLONE_BLOCKS ? b : -1);
  obs.block_started(b);
  byte_done(b, CLONE_HEADER_LEN - 1);

  for (int k = CLONE_HEADER_LEN; k < CLONE_CHECK_POS; ++k) {
    if ((g = recv_polled(f[k])) != GOT_BYTE) return ended(upload_fault(g, CLONE_TIMEOUT_DATA), b);
    byte_done(b, k);
  }
  if ((g = recv_polled(f[CLONE_CHECK_POS])) != GOT_BYTE) return ended(upload_fault(g, CLONE_TIMEOUT_CHECK), b);
  byte_done(b, CLONE_CHECK_POS);
  if (f[CLONE_CHECK_POS] != clone_sum(f, CLONE_CHECK_POS)) return ended(CLONE_BCC_ERROR, b);

  std::memcpy(image + b * CLONE_BLOCK_LEN, f + CLONE_HEADER_LEN, CLONE_BLOCK_LEN);
  blocks.mark(b);
  pause_ms(ACK_PAUSE_MS);
  send_byte(CLONE_ACK);  // a lost answer shows as the radio's next frame not coming
  pause_ms(ACK_PAUSE_MS);
  obs.block_accepted(b);
  return ended(CLONE_DONE, b);
}

// Download, one frame: the header, the 256 bytes in pairs, the check byte.
CloneResult Transfer::send_frame(const unsigned char* image, int b) {
  unsigned char f[CLONE_FRAME_LEN];
  clone_build_frame(image, b, f);
  for (int k = 0; k < CLONE_HEADER_LEN; ++k) {
    if (!send_byte(f[k])) return ended(send_fault(CLONE_COMM_ERROR), b);
    byte_done(b, k);
  }
  for (int k = CLONE_HEADER_LEN; k < CLONE_CHECK_POS; k += 2) {
    if (!send_byte(f[k])) return ended(send_fault(CLONE_COMM_ERROR), b);
    byte_done(b, k);
    // A lead pulled out is no silent radio.
    if (!send_byte(f[k + 1])) return ended(send_fault(CLONE_NO_RESPONSE), b);
    byte_done(b, k + 1);
  }
  spin_delay(CHECK_GAP_180);
  send_byte(f[CLONE_CHECK_POS]);  // a lost check byte shows in the reply
  byte_done(b, CLONE_CHECK_POS);
  return ended(CLONE_DONE, b);
}

// Download: up to 15 tries for the radio's answer.
CloneResult Transfer::await_reply(int b) {
  for (int t = 1; t <= REPLY_TRIES; ++t) {
    unsigned char c;
    Got g = recv_timed(c);
    obs.reply_try(b, t, g == GOT_BYTE, c);
    if (g == GOT_STOP) {
      CloneResult r = ended(CLONE_ESC, b);
      r.accepted = reply_after_stop() ? b + 1 : b;
      return r;
    }
    if (g == GOT_FAILED) return ended(CLONE_PORT_GONE, b);
    if (g != GOT_BYTE) continue;
    if (c == CLONE_NACK) return ended(CLONE_REFUSED, b, c);
    // Only a 0x06 accepts a block, however many other bytes came.
    if (c == CLONE_ACK) return ended(CLONE_DONE, b);
  }
  return ended(CLONE_NO_RESPONSE, b);
}

// Download, stopped while the reply was due: the frame has gone, so the
// radio answers it whatever the user wants now.  Its answer is taken, for
// one try's time, without asking again; true when it was 0x06.
bool Transfer::reply_after_stop() {
  const long long end = now() + CLONE_REPLY_TIMEOUT_MS * 1000000LL;
  for (;;) {
    const long long left = end - now();
    if (left <= 0) return false;
    unsigned char c = 0;
    const int r = line.receive(c, static_cast<int>((left + 999999) / 1000000));
    if (r == RX_BYTE && c == CLONE_ACK) return true;
    if (r == RX_BYTE && c == CLONE_NACK) return false;
    if (r == RX_TIMEOUT || r == RX_FAILED) return false;
    // RX_KEY: the key is the caller's; the line is asked again.
    if (r == RX_KEY) line.clock().wait_until(now() + 10000000LL);
  }
}

}  // namespace

CloneResult clone_upload(CloneLine& line, CloneObserver& obs, unsigned char* image) {
  Transfer t(line, obs);
  if (t.flush_input()) return ended(CLONE_ESC, -1);
  obs.waiting_for_radio();
  CloneBlocks blocks;
  while (!blocks.complete()) {
    CloneResult r = t.read_frame(image, blocks);
    if (r.status != CLONE_DONE) return r;
  }
  backup_image(BACKUP_READ, image);
  obs.image_complete(image);
  return ended(CLONE_DONE, CLONE_BLOCKS - 1);
}

CloneResult clone_download(CloneLine& line, CloneObserver& obs, const unsigned char* image) {
  Transfer t(line, obs);
  backup_image(BACKUP_WRITE, image);
  obs.image_complete(image);
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    obs.block_started(b);
    t.pause_ms(FRAME_PAUSE_MS);
    CloneResult r = t.send_frame(image, b);
    if (r.status != CLONE_DONE) {
      r.accepted = b;
      return r;
    }
    t.pause_ms(REPLY_PAUSE_MS);
    r = t.await_reply(b);
    if (r.status != CLONE_DONE) {
      if (r.status != CLONE_ESC) r.accepted = b;
      if (r.accepted > b) obs.block_accepted(b);
      return r;
    }
    obs.block_accepted(b);
  }
  CloneResult done = ended(CLONE_DONE, CLONE_BLOCKS - 1);
  done.accepted = CLONE_BLOCKS;
  return done;
}
