// kr710-sim: plays the radio's side of the clone link on a pseudo-terminal,
// so the program can be tried and tested without a radio.  In upload mode it
// sends an image as eight frames and waits for each answer; in download mode
// it takes frames, checks them and answers.  Faults can be injected, and
// the spacing of the bytes it receives is recorded.
#pragma once
#include <csignal>
#include <string>
#include <vector>

namespace kr710sim {

enum { IMAGE_LEN = 2048, FRAME_LEN = 261, BLOCKS = 8 };
enum Mode { MODE_UPLOAD, MODE_DOWNLOAD };

struct Options {
  Mode mode = MODE_UPLOAD;
  std::string image_path;       // upload: the image to send
  std::string out_path;         // download: where the received image goes
  std::string spacing_path;     // record of the received bytes' spacing
  bool spacing_list = false;    // ... with every gap listed
  int noise = 0;                // noise bytes before block noise_block's frame
  int noise_block = 0;          //   (download: before the answer to it)
  int bad_check_block = -1;     // upload: this block's check byte is wrong
  int nack_block = -1;          // download: this block is refused with 0x0F ...
  int nack_session = 0;         //   in this session of --repeat only (1 the first; 0 every one)
  bool read_back = false;       // download: then send the image taken, as an upload does
  int wrong_byte = -1;          // upload, read-back: this address goes out changed
  bool silent = false;          // upload: sends nothing; download: never answers
  int stop_block = -1;          // stop in the middle of this block's frame ...
  int stop_after = 130;         // ... after this many of its bytes
  bool hangup = false;          // close the pseudo-terminal when stopping
  bool fast = false;            // send without pacing at the line rate
  int delay_ms = 0;             // upload: wait before the first frame
  bool wait_enter = false;      // upload: wait for Enter on stdin first
  int reply_timeout_ms = 3000;  // upload: wait for each answer
  int frame_timeout_ms = 5000;  // download: wait for a frame after the first
  int byte_timeout_ms = 1000;   // download: longest gap inside a frame
  int idle_timeout_ms = -1;     // first frame (download), silence: -1 no limit
  int reply_delay_ms = 20;      // download: pause before answering
  bool quiet = false;           // no progress lines on stdout
  std::string link_path;        // a stable symlink to the pseudo-terminal
  bool repeat = false;          // serve one transfer after another until stopped
};

// Parses the command line.  1 run, 0 error (err says why), 2 help asked,
// 3 version asked.
int parse_args(int argc, char** argv, Options& o, std::string& err);
const char* usage();

struct SpacingStats {
  long bytes = 0;
  long gaps = 0;
  double min_ms = 0, max_ms = 0, mean_ms = 0;
  long below_two_chars = 0;  // gaps under two character times (4.58 ms)
};
SpacingStats spacing_stats(const std::vector<long long>& rx_ns);
// Writes the record; 1 on success.
int write_spacing(const std::vector<long long>& rx_ns, const std::string& path, bool list, std::string& err);

class Sim {
public:
  explicit Sim(const Options& o);
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // Creates the pseudo-terminal and its link (and loads the upload image).
  // 1 on success.
  int open(std::string& err);
  // The device the program is to open, e.g. /dev/pts/3.
  const char* device() const { return slave_name_; }

  // Runs one session.  0 when the whole image went through, 1 when it
  // ended otherwise (a fault, no answer, a bad frame), 2 when stopped.
  int run();
  // Asks run() to end soon; safe from another thread or a signal handler.
  void stop();
  bool stop_requested() const { return stop_requested_ != 0; }
  // Makes ready for the next session of --repeat: drops what is left on the
  // line of a last one that broke off, and opens a new pseudo-terminal (the link follows
  // it) when the last one was hung up.  1 on success.
  int next_session(std::string& err);
  // Keeps the line up after a session until the program has closed its
  // side, at most max_ms: closing the line drops what it has not read yet,
  // such as the answer to the last frame.
  void linger(int max_ms);

  // What happened.
  int blocks_done() const { return blocks_done_; }  // frames acknowledged or accepted
  const std::string& log() const { return log_; }
  const std::vector<long long>& rx_ns() const { return rx_ns_; }
  const std::vector<unsigned char>& received() const { return received_; }
  const unsigned char* image() const { return image_; }
  int frame_errors() const { return frame_errors_; }

private:
  int run_upload();
  int run_download();
  // The image as eight frames, each after the answer to the one before.
  int send_frames();
  void say(const char* fmt, ...);
  // Sends bytes at the line rate (or at once with fast).  0 when the line failed.
  int send(const unsigned char* p, int n);
  // Reads one byte within timeout_ms (-1: no limit).  1 byte, 0 time-out,
  // -1 stopped or failed.
  int recv(unsigned char& c, int timeout_ms);
  int wait_start();
  int load_image(std::string& err);
  int open_line(std::string& err);
  void drain(int quiet_ms);
  void hang_up();
  void pull_lead();

  Options o_;
  int master_ = -1;
  int slave_keep_ = -1;  // keeps the line up while no program has it open
  int stop_pipe_[2] = {-1, -1};
  char slave_name_[128] = "";
  unsigned char image_[IMAGE_LEN] = {};
  int blocks_done_ = 0;
  int frame_errors_ = 0;
  std::string log_;
  std::vector<long long> rx_ns_;
  std::vector<unsigned char> received_;
  std::vector<unsigned char> pending_;  // read but not yet taken
  long long next_send_ns_ = 0;
  volatile sig_atomic_t stop_requested_ = 0;
  int last_result_ = 0;
  int session_ = 0;      // sessions run, this one included
  bool linked_ = false;  // link_path is ours to remove
};

// The link PATH -> target, made atomically.  An existing symlink (left by a
// run that was killed) is replaced; any other file is left alone and is an
// error.  1 on success.
int make_link(const std::string& path, const char* target, std::string& err);
// Removes PATH when it is still a link to target.
void remove_link(const std::string& path, const char* target);

}  // namespace kr710sim
