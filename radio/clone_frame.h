// The clone link's frames, the same in both directions: a start byte, two
// bytes the receiver ignores, the block number, 256 image bytes and a check
// byte (the sum of the 260 bytes before it, modulo 256).  Each frame is
// answered with CLONE_ACK; the radio may refuse a frame with CLONE_NACK.
#pragma once
#include <cstdint>

enum : int {
  CLONE_FRAME_LEN = 261,
  CLONE_BLOCK_LEN = 256,
  CLONE_BLOCKS = 8,
  CLONE_IMAGE_LEN = CLONE_BLOCKS * CLONE_BLOCK_LEN,
  CLONE_HEADER_LEN = 4,  // start, two ignored bytes, block number
  CLONE_CHECK_POS = 260
};

enum : unsigned char {
  CLONE_START = 0x29,  // 0x21 with bit 3 set
  CLONE_BYTE1 = 0x01,
  CLONE_BYTE2 = 0x02,
  CLONE_ACK = 0x06,
  CLONE_NACK = 0x0F
};

// Results of clone_check_frame.
enum {
  CF_OK = 1,
  CF_BAD_START,  // byte 0 is not 0x20..0x2F
  CF_BAD_BLOCK,  // block number outside the image (above 7)
  CF_BAD_CHECK   // check byte is not the sum
};

// A byte that may start a received frame: high four bits 2.
inline bool clone_is_start(unsigned char c) { return (c & 0xF0) == 0x20; }

// The sum of n bytes modulo 256.
unsigned char clone_sum(const unsigned char* bytes, int n);

// The frame the program sends for block b (0..7) of a 2048-byte image.
// 0 when b is out of range (the frame is then left alone), else 1.
int clone_build_frame(const unsigned char* image, int block, unsigned char frame[CLONE_FRAME_LEN]);

// Checks a received frame; its block number must lie inside the image.
int clone_check_frame(const unsigned char frame[CLONE_FRAME_LEN]);

// Tracks which blocks of an upload have arrived.
struct CloneBlocks {
  unsigned mask = 0;
  void clear() { mask = 0; }
  void mark(int block) {
    if (block >= 0 && block < CLONE_BLOCKS) mask |= 1u << block;
  }
  bool has(int block) const { return block >= 0 && block < CLONE_BLOCKS && (mask >> block & 1u); }
  bool complete() const { return mask == (1u << CLONE_BLOCKS) - 1; }
  // The lowest block not yet received, or -1 when all are in.
  int first_missing() const;
};

// The progress percentage shown at image address addr (0..2047): every
// hundredth address from 47 shows (addr - 47) / 20, so 0, 5, ... 100; -1
// at every other address.
int clone_progress_percent(int addr);
