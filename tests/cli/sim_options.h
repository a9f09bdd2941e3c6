// The simulator set up as read and write meet it in the tests: a radio that
// sends an image file, and one that takes what it is sent.
#pragma once
#include <string>
#include "support/sim_runner.h"

inline kr710sim::Options upload_opts(const std::string& image) {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_UPLOAD;
  o.image_path = image;
  o.fast = true;
  o.delay_ms = 1200;  // after the program's drain of the line
  o.reply_timeout_ms = 3000;
  return o;
}

inline kr710sim::Options download_opts() {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_DOWNLOAD;
  o.idle_timeout_ms = 20000;
  o.reply_delay_ms = 0;
  return o;
}
