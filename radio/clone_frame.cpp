/*
 * Builds and checks the link's 261-byte frames. The check byte covers header and data alike, so
 * both must be in place before the sum is taken.
 */
#include "clone_frame.h"
#include <cstring>

unsigned char clone_sum(const unsigned char* bytes, int n) {
  unsigned s = 0;
  for (int i = 0; i < n; ++i) s += bytes[i];
  return static_cast<unsigned char>(s & 0xFF);
}

int clone_build_frame(const unsigned char* image, int block, unsigned char frame[CLONE_FRAME_LEN]) {
  if (block < 0 || block >= CLONE_BLOCKS) return 0;
  frame[0] = CLONE_START;
  frame[1] = CLONE_BYTE1;
  frame[2] = CLONE_BYTE2;
  frame[3] = block;
  std::memcpy(frame + CLONE_HEADER_LEN, image + block * CLONE_BLOCK_LEN, CLONE_BLOCK_LEN);
  frame[CLONE_CHECK_POS] = clone_sum(frame, CLONE_CHECK_POS);
  return 1;
}

int clone_check_frame(const unsigned char frame[CLONE_FRAME_LEN]) {
  if (!clone_is_start(frame[0])) return CF_BAD_START;
  if (frame[3] >= CLONE_BLOCKS) return CF_BAD_BLOCK;
  if (clone_sum(frame, CLONE_CHECK_POS) != frame[CLONE_CHECK_POS]) return CF_BAD_CHECK;
  return CF_OK;
}

int CloneBlocks::first_missing() const {
  for (int b = 0; b < CLONE_BLOCKS; ++b)
    if (!has(b)) return b;
  return -1;
}

// Address 147 gives (147 - 47) / 20 = 5 and 2047 gives 100; 148 leaves a remainder and gives -1.
int clone_progress_percent(int addr) {
  if (addr < 47 || addr >= CLONE_IMAGE_LEN || (addr - 47) % 100 != 0) return -1;
  return (addr - 47) / 20;
}
