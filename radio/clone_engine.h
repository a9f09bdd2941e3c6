// The clone link without a screen: reads the radio's image (upload) and
// programs the radio (download) over an open CloneLine, telling an
// observer how it goes, and ends with one result.
//
//   struct Bar : CloneObserver { ... };       // the callbacks it cares for
//   Bar obs;
//   unsigned char img[CLONE_IMAGE_LEN];
//   CloneResult r = clone_upload(line, obs, img);    // img valid only if r.status == CLONE_DONE
//   CloneResult r = clone_download(line, obs, img);  // sends img as it stands
//
// Upload: drains the input for 0.7 s, calls waiting_for_radio(), then reads
// frames for as long as it takes (noise before a frame start is skipped),
// each block 0..7 once, block 7 last; each checked frame is answered with
// 0x06 between two 110 ms pauses.  Download: for each block a 110 ms pause,
// the 261 bytes paced on the line's spacing (the check byte 60/180 of it
// later still), a 165 ms pause, then up to 15 tries for the reply.
//
// Callbacks, in order:
//   upload:   waiting_for_radio; per frame frame_byte(-1, 0..2),
//             block_started(b), frame_byte(b, 3..260), block_accepted(b);
//             image_complete(img) once all eight blocks are checked and
//             answered, just before CLONE_DONE is returned.
//   download: image_complete(img) with the exact 2048 bytes, before the
//             first is sent; per frame block_started(b), frame_byte(b,
//             0..260), reply_try(b, 1..15, ...), block_accepted(b).
//   progress(done, total) follows every frame_byte: frame bytes through
//   the line out of the transfer's 8 x 261.
//   stop_requested() is asked before and during every wait for the radio;
//   true ends the transfer with CLONE_ESC.  A download stopped while the
//   radio's reply is due still takes that reply (one try's time), so that
//   `accepted` says exactly which blocks the radio holds.
//
// Every image read or sent is kept as a backup (files/backups.h) just
// before image_complete: the screen and mola-cli get the same copies.  A
// failure waits in backup_take_failure for the transfer's owner to tell.
#pragma once
#include "radio/clone_frame.h"
#include "radio/clone_line.h"

enum CloneStatus {
  CLONE_DONE = 1,
  CLONE_ESC,            // stop_requested() said so
  CLONE_COMM_ERROR,     // a frame header with a line error or a wrong block; a stuck
                        // transmitter on a header or even data byte; the line failed
  CLONE_TIMEOUT_DATA,   // upload: a data byte came with a line error
  CLONE_TIMEOUT_CHECK,  // upload: the check byte came with a line error
  CLONE_BCC_ERROR,      // upload: the check byte is not the frame's sum
  CLONE_REFUSED,        // download: the radio refused a frame with 0x0F (NACK; code holds it)
  CLONE_NO_RESPONSE,    // download: no 0x06 in 15 tries, or a stuck odd data byte
  CLONE_PORT_GONE       // the line failed under the transfer: lead pulled, adapter gone, hang-up
};

struct CloneResult {
  CloneStatus status = CLONE_DONE;
  int block = -1;    // the block it ended in; -1 before any
  int code = 0;      // CLONE_REFUSED: the radio's reply byte
  int accepted = 0;  // download: blocks the radio took, 0 .. accepted - 1
};

class CloneObserver {
public:
  virtual ~CloneObserver() = default;
  // Upload: the input is drained; the radio's first frame is awaited.
  virtual void waiting_for_radio() {}
  // A frame's block number is known and in order (upload), or its first
  // byte is about to go (download).
  virtual void block_started(int block) { (void)block; }
  // Frame byte pos (0..260) has been received or sent; block is -1 while
  // an upload frame's number has not come yet.
  virtual void frame_byte(int block, int pos) { (void)block, (void)pos; }
  virtual void progress(int done, int total) { (void)done, (void)total; }
  // Download: reply try (1..15) ended; got says a byte came (in byte).
  virtual void reply_try(int block, int attempt, bool got, unsigned char byte) {
    (void)block, (void)attempt, (void)got, (void)byte;
  }
  // The frame was answered with 0x06: by us (upload) or the radio.
  virtual void block_accepted(int block) { (void)block; }
  // The complete image: read and checked (upload), or about to be sent.
  virtual void image_complete(const unsigned char* image) { (void)image; }
  // Asked while the engine waits for the radio; a key that waits must be
  // taken, or the question comes again at once.
  virtual bool stop_requested() { return false; }
};

// How long each of the download's reply tries waits for a byte.
enum { CLONE_REPLY_TIMEOUT_MS = 500 };
enum { CLONE_TRANSFER_BYTES = CLONE_BLOCKS * CLONE_FRAME_LEN };

// image: CLONE_IMAGE_LEN bytes; each block is written once its check byte
// matched, so only CLONE_DONE leaves it whole.
CloneResult clone_upload(CloneLine& line, CloneObserver& obs, unsigned char* image);
CloneResult clone_download(CloneLine& line, CloneObserver& obs, const unsigned char* image);
