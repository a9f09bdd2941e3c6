// The device-error hook object: installs a handler for the device errors of
// the file, directory and printer services and puts back the one before it.
// Objects stack: each previous() restores the handler of the one made
// before it, and the last one removes the hook altogether.
#pragma once
#include <cstdint>

class zCEHandler {
public:
  // (drive letter or 0, device word, error code) -> 1 retry, 3 fail.
  typedef int (*handler_fn)(int drive, int device, int code);

  static handler_fn useptr;  // the handler in force

  handler_fn prev = nullptr;  // the one this object replaced
  int16_t status = 0;         // 0, or 200 when hooking failed

  explicit zCEHandler(handler_fn handler);
  // Restores the previous handler unless previous() did so already.
  ~zCEHandler();
  zCEHandler(const zCEHandler&) = delete;
  zCEHandler& operator=(const zCEHandler&) = delete;

  void previous();

private:
  bool restored = false;
};
