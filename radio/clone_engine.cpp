#include "radio/clone_engine.h"

namespace {

enum {
  FLUSH_MS = 700,
  ACK_PAUSE_MS = 110,     // upload: before and after each 0x06
  FRAME_PAUSE_MS = 110,   // download: before each frame
  REPLY_PAUSE_MS = 165,   // download: after the check byte
  CHECK_GAP_180 = 60,     // download: the check byte's extra gap
  REPLY_TRIES = 15,
  KEY_SLICE_MS = 100      // longest wait on the line between stop questions
};

// What one receive came to.
enum Got { GOT_BYTE, GOT_ERROR, GOT_STOP, GOT_FAILED };

CloneResult ended(CloneStatus s, int block, int code = 0) {
  CloneResult r;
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
  int done = 0;   // frame bytes through the line

  long long now() { return line.clock().now_ns(); }

  void byte_done(int block, int pos) {
    obs.frame_byte(block, pos);
    obs.progress(++done, CLONE_TRANSFER_BYTES);
  }

  // A paced byte: 1 when it went out and had left by the end of its slot.
  int send(unsigned char c) {
    pacer.wait_turn();
    int ok = line.send_byte(c);
    pacer.sent();
    if (!ok) return 0;
    pacer.wait_turn();
    return (line.line_status() & (LSR_THR_EMPTY | LSR_TX_EMPTY)) ? 1 : 0;
  }

  // Input already there is thrown away; true when a stop came instead.
  bool flush() {
    const long long end = now() + FLUSH_MS * 1000000LL;
    for (;;) {
      long long left = end - now();
      if (left <= 0) return false;
      int ms = (int)((left + 999999) / 1000000);
      unsigned char b;
      int r = line.receive(b, ms < KEY_SLICE_MS ? ms : KEY_SLICE_MS);
      if (r == RX_FAILED) return false;   // the frame wait reports it
      if (r == RX_KEY && obs.stop_requested()) return true;
    }
  }

  // One byte within CLONE_REPLY_TIMEOUT_MS; GOT_ERROR for a time-out too.
  Got timed(unsigned char& b) {
    b = 0;
    if (obs.stop_requested()) return GOT_STOP;
    const long long end = now() + CLONE_REPLY_TIMEOUT_MS * 1000000LL;
    for (;;) {
      long long left = end - now();
      int ms = left <= 0 ? 0 : (int)((left + 999999) / 1000000);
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
  Got polled(unsigned char& b) {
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
    return g == GOT_STOP ? CLONE_ESC : g == GOT_FAILED ? CLONE_COMM_ERROR : line_error;
  }

  CloneResult read_frame(unsigned char* image, CloneBlocks& blocks, int& block);
  CloneResult send_frame(const unsigned char* image, int block);
  CloneResult await_reply(int block);
};

// Upload, one frame: the start byte, the header, the 256 bytes, the check
// byte; then the answer.
CloneResult Transfer::read_frame(unsigned char* image, CloneBlocks& blocks, int& block) {
  unsigned char c = 0;
  unsigned sum = 0;
  // A frame start; anything else is skipped, for as long as it takes.
  for (;;) {
    Got g = timed(c);
    if (g == GOT_STOP) return ended(CLONE_ESC, -1);
    if (g == GOT_FAILED) return ended(CLONE_COMM_ERROR, -1);
    if (g == GOT_BYTE && clone_is_start(c)) break;
  }
  sum += c;
  byte_done(-1, 0);

  unsigned char head[3];
  for (int k = 0; k < 3; ++k) {
    Got g = polled(head[k]);
    if (g != GOT_BYTE) return ended(upload_fault(g, CLONE_COMM_ERROR), -1);
    sum += head[k];
    if (k < 2) byte_done(-1, k + 1);
  }
  const int b = head[2];
  // Each block once, 0 to 7, and the last only when all others are in:
  // anything else would put bytes outside the image or leave holes in it.
  bool others_in = true;
  for (int k = 0; k < CLONE_BLOCKS - 1; ++k) others_in = others_in && blocks.has(k);
  if (b >= CLONE_BLOCKS || blocks.has(b) || (b == CLONE_BLOCKS - 1 && !others_in))
    return ended(CLONE_COMM_ERROR, b < CLONE_BLOCKS ? b : -1);
  block = b;
  obs.block_started(b);
  byte_done(b, 3);

  for (int i = 0; i < CLONE_BLOCK_LEN; ++i) {
    unsigned char d;
    Got g = polled(d);
    if (g != GOT_BYTE) return ended(upload_fault(g, CLONE_TIMEOUT_DATA), b);
    image[b * CLONE_BLOCK_LEN + i] = d;
    sum += d;
    byte_done(b, CLONE_HEADER_LEN + i);
  }

  unsigned char check;
  Got g = polled(check);
  if (g != GOT_BYTE) return ended(upload_fault(g, CLONE_TIMEOUT_CHECK), b);
  byte_done(b, CLONE_CHECK_POS);
  if (check != (unsigned char)sum) return ended(CLONE_BCC_ERROR, b);

  blocks.mark(b);
  pacer.pause_ms(ACK_PAUSE_MS);
  send(CLONE_ACK);   // a lost answer shows as the radio's next frame not coming
  pacer.pause_ms(ACK_PAUSE_MS);
  obs.block_accepted(b);
  return ended(CLONE_DONE, b);
}

// Download, one frame: the header, the 256 bytes in pairs, the check byte.
CloneResult Transfer::send_frame(const unsigned char* image, int b) {
  unsigned char f[CLONE_FRAME_LEN];
  clone_build_frame(image, b, f);
  for (int k = 0; k < CLONE_HEADER_LEN; ++k) {
    if (!send(f[k])) return ended(CLONE_COMM_ERROR, b);
    byte_done(b, k);
  }
  for (int k = CLONE_HEADER_LEN; k < CLONE_CHECK_POS; k += 2) {
    if (!send(f[k])) return ended(CLONE_COMM_ERROR, b);
    byte_done(b, k);
    // A lead pulled out is no silent radio.
    if (!send(f[k + 1])) return ended(line.failed() ? CLONE_COMM_ERROR : CLONE_NO_RESPONSE, b);
    byte_done(b, k + 1);
  }
  pacer.extend(CHECK_GAP_180);
  send(f[CLONE_CHECK_POS]);   // a lost check byte shows in the reply
  byte_done(b, CLONE_CHECK_POS);
  return ended(CLONE_DONE, b);
}

// Download: up to 15 tries for the radio's answer.
CloneResult Transfer::await_reply(int b) {
  for (int t = 1; t <= REPLY_TRIES; ++t) {
    unsigned char c;
    Got g = timed(c);
    obs.reply_try(b, t, g == GOT_BYTE, c);
    if (g == GOT_STOP) return ended(CLONE_ESC, b);
    if (g == GOT_FAILED) return ended(CLONE_COMM_ERROR, b);
    if (g != GOT_BYTE) continue;
    if (c == CLONE_NACK) return ended(CLONE_REFUSED, b, c);
    // Only a 0x06 accepts a block, however many other bytes came.
    if (c == CLONE_ACK) return ended(CLONE_DONE, b);
  }
  return ended(CLONE_NO_RESPONSE, b);
}

}  // namespace

CloneResult clone_upload(CloneLine& line, CloneObserver& obs, unsigned char* image) {
  Transfer t(line, obs);
  if (t.flush()) return ended(CLONE_ESC, -1);
  obs.waiting_for_radio();
  CloneBlocks blocks;
  while (!blocks.complete()) {
    int b = -1;
    CloneResult r = t.read_frame(image, blocks, b);
    if (r.status != CLONE_DONE) return r;
  }
  obs.image_complete(image);
  return ended(CLONE_DONE, CLONE_BLOCKS - 1);
}

CloneResult clone_download(CloneLine& line, CloneObserver& obs, const unsigned char* image) {
  Transfer t(line, obs);
  obs.image_complete(image);
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    obs.block_started(b);
    t.pacer.pause_ms(FRAME_PAUSE_MS);
    CloneResult r = t.send_frame(image, b);
    if (r.status != CLONE_DONE) return r;
    t.pacer.pause_ms(REPLY_PAUSE_MS);
    r = t.await_reply(b);
    if (r.status != CLONE_DONE) return r;
    obs.block_accepted(b);
  }
  return ended(CLONE_DONE, CLONE_BLOCKS - 1);
}
