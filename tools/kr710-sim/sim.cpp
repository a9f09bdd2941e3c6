/*
 * Plays the radio's end of the clone link over a pseudo-terminal, with faults and timing taken
 * from the command line. parse_args() fills an Options, a Sim is made from it, open() must succeed
 * before run(), and next_session() readies the line between runs. Upload and read-back share
 * send_frames(), while run_download() checks and answers frames itself; both work byte by byte
 * through send() and recv(). recv() also notes when each byte arrived, which write_spacing() later
 * turns into a report. stop() writes to a pipe that recv() and the pauses poll, so that a signal
 * cuts them short.
 */
#include "sim.h"
#include <CLI/CLI.hpp>
#include "platform/fileio.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>

namespace kr710sim {

namespace {

// A start bit, 8 data bits and 2 stop bits make 11 bit times: 11 / 4800 s is 2291666 ns, about
// 2.29 ms. A 261-byte frame therefore takes about 598 ms.
const long long CHAR_NS = 11LL * 1000000000LL / 4800;  // one character at 4800 baud, 8N2
// No byte here has 2 as its high nibble, so none passes the start-byte test that run_download()
// makes, and none equals the 0x06 answer.
const unsigned char NOISE[] = {0x00, 0xFF, 0x55, 0x13, 0x30, 0xAA, 0x1F, 0x80, 0x0A, 0xFE};

long long now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The time is absolute, so a sleep broken by a signal goes on to the same moment instead of
// starting its length again. clock_nanosleep() returns the error itself and does not set errno.
void sleep_until(long long t) {
  timespec ts{static_cast<time_t>(t / 1000000000LL), static_cast<long>(t % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// The sum is kept modulo 256. A frame that starts 29 01 02 00 and carries 256 zero bytes has the
// check byte 0x2C.
unsigned char sum(const unsigned char* p, int n) {
  unsigned s = 0;
  for (int i = 0; i < n; ++i) s += p[i];
  return static_cast<unsigned char>(s);
}

// "12" or "12@3" / "3:40": a number and an optional second one.
bool two_numbers(const char* s, char sep, int& a, int& b) {
  // b is written only when a second number is present, so the caller's starting value serves as
  // the default. With ':' as separator, "3" leaves b alone and "3:40" sets it to 40. a may already
  // be changed when the answer is false.
  char* end = nullptr;
  long x = std::strtol(s, &end, 10);
  if (end == s || x < 0 || x > 100000) return false;
  a = static_cast<int>(x);
  if (*end == 0) return true;
  if (*end != sep) return false;
  const char* t = end + 1;
  long y = std::strtol(t, &end, 10);
  if (end == t || *end || y < 0 || y > 100000) return false;
  b = static_cast<int>(y);
  return true;
}

// A separator of 0 lets nothing follow the first number: "12" passes, "12@3" does not. v keeps its
// old value on failure.
bool number(const char* s, int lo, int hi, int& v) {
  int a = 0, b = 0;
  if (!two_numbers(s, 0, a, b) || a < lo || a > hi) return false;
  v = a;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- command line

const char* usage() {
  // This text is fixed, so the defaults and limits it quotes have to be changed by hand together
  // with the Options fields and the checks in parse_args().
  return "usage: kr710-sim upload IMAGE [options]\n"
         "       kr710-sim download [OUT] [options]\n"
         "\n"
         "Plays the KR-710's side of the clone link on a pseudo-terminal.  The first\n"
         "line printed is the device to give the program: MOLA_COM1=<device> mola\n"
         "\n"
         "  upload IMAGE     the radio sends IMAGE (a 2048-byte .k71 file) as eight\n"
         "                   frames, each after the answer to the one before\n"
         "  download [OUT]   the radio takes eight frames, checks each, answers 0x06,\n"
         "                   and writes the image it got to OUT\n"
         "\n"
         "Faults:\n"
         "  --noise N[@B]    N noise bytes before block B's frame (upload) or before\n"
         "                   the answer to block B (download); B is 0 unless given\n"
         "  --bad-check B    upload: block B goes with a wrong check byte\n"
         "  --nack B[@N]     download: block B is refused with 0x0F (with --repeat:\n"
         "                   in the Nth transfer only)\n"
         "  --read-back      download: once all eight blocks are in, send them back\n"
         "                   as an upload does (after --delay), for a verify\n"
         "  --wrong-byte A   upload, read-back: the byte at address A goes out\n"
         "                   changed, with a check byte that fits it\n"
         "  --silent         upload: send nothing; download: never answer\n"
         "  --stop B[:K]     stop in the middle of block B's frame, after K of its\n"
         "                   261 bytes (default 130)\n"
         "  --hangup         with --stop: close the line there, as if the lead\n"
         "                   were pulled out\n"
         "\n"
         "Timing:\n"
         "  --fast           send without pacing at the line rate (11/4800 s a byte)\n"
         "  --delay MS       upload: wait MS milliseconds before the first frame\n"
         "  --wait-enter     upload: wait for Enter here first (the radio's PTT key)\n"
         "  --reply-timeout MS  upload: how long to wait for each answer (3000)\n"
         "  --idle-timeout MS   download: how long to wait for the first frame, and\n"
         "                   how long --silent waits, before giving up (no limit)\n"
         "\n"
         "Record:\n"
         "  --spacing FILE   write the spacing of the bytes received to FILE:\n"
         "                   minimum, maximum, mean and a histogram, in ms (on a\n"
         "                   pseudo-terminal a byte can arrive a few ms late)\n"
         "  --spacing-list   list every gap in FILE as well\n"
         "  --quiet          print only the device name\n"
         "\n"
         "Session:\n"
         "  --link PATH      make PATH a symlink to the pseudo-terminal, removed at\n"
         "                   exit: MOLA_COM1=PATH stays right from run to run\n"
         "  --repeat         serve transfers one after another until stopped\n"
         "                   (Ctrl+C); upload needs --wait-enter or --delay to\n"
         "                   start each one, and reads IMAGE afresh each time\n"
         "  -h, --help       this text\n"
         "  --version        the version\n"
         "\n"
         "Exit status: 0 when the whole image went through (with --repeat: when\n"
         "stopped), 1 when the session ended otherwise, 2 for a usage error.\n";
}

// Returns 1 when o is ready for use, 0 with the reason in err, 2 when help is asked for and 3 for
// the version. o is reset first, so nothing is carried over from an earlier call.
int parse_args(int argc, char** argv, Options& o, std::string& err) {
  o = Options();
  // Help and version are looked for in all arguments before anything is judged, so they work
  // without a mode and next to an option that would be refused.
  for (int j = 1; j < argc; ++j) {
    if (!std::strcmp(argv[j], "-h") || !std::strcmp(argv[j], "--help")) return 2;
    if (!std::strcmp(argv[j], "--version")) return 3;
  }
  if (argc < 2) {
    err = "say upload or download";
    return 0;
  }
  if (std::strcmp(argv[1], "upload") != 0 && std::strcmp(argv[1], "download") != 0) {
    err = std::string("unknown mode '") + argv[1] + "': say upload or download";
    return 0;
  }

  // The options go with either mode; the values of the faults and times are
  // read below, so that a bad one is named with its option.
  CLI::App app{"kr710-sim", "kr710-sim"};
  // The library's own help flag is turned off because the scan above has dealt with it.
  // fallthrough() comes before the subcommands are made, since they inherit the setting when
  // created; it is what lets the shared options stand after "upload" or "download".
  app.set_help_flag();
  app.fallthrough();
  CLI::App* up = app.add_subcommand("upload");
  CLI::App* down = app.add_subcommand("download");
  up->add_option("IMAGE", o.image_path);
  down->add_option("OUT", o.out_path);
  std::string noise, bad_check, nack, stop, delay, reply_timeout, idle_timeout, wrong_byte;
  app.add_option("--noise", noise);
  app.add_option("--bad-check", bad_check);
  app.add_option("--nack", nack);
  app.add_option("--wrong-byte", wrong_byte);
  app.add_flag("--read-back", o.read_back);
  app.add_option("--stop", stop);
  app.add_option("--delay", delay);
  app.add_option("--reply-timeout", reply_timeout);
  app.add_option("--idle-timeout", idle_timeout);
  app.add_option("--link", o.link_path);
  app.add_option("--spacing", o.spacing_path);
  app.add_flag("--silent", o.silent);
  app.add_flag("--hangup", o.hangup);
  app.add_flag("--fast", o.fast);
  app.add_flag("--wait-enter", o.wait_enter);
  app.add_flag("--quiet", o.quiet);
  app.add_flag("--spacing-list", o.spacing_list);
  app.add_flag("--repeat", o.repeat);
  // The argument library reports a usage error by throwing; it stops here.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    err = e.what();
    return 0;
  }
  o.mode = up->parsed() ? MODE_UPLOAD : MODE_DOWNLOAD;
  if (o.mode == MODE_UPLOAD && o.image_path.empty()) {
    err = "upload needs the image file to send";
    return 0;
  }
  // An empty path means "no link" to the rest of the code, so one given on purpose is refused here
  // instead of being silently ignored.
  if (app.count("--link") && o.link_path.empty()) {
    err = "bad value for --link: ''";
    return 0;
  }

  // Ties an option to its text and to the function that checks and stores it. The lambdas capture
  // nothing, which lets them be plain function pointers; text is a reference, so the strings above
  // must outlive the table.
  struct Value {
    const char* option;
    const std::string& text;
    bool (*read)(const std::string&, Options&);
  };
  const Value values[] = {
      {"--noise", noise,
       [](const std::string& v, Options& x) {
         // "5@2" puts 5 noise bytes at block 2, and "5" alone puts them at block 0. The limit of
         // 1000 is the size of the junk buffers in send_frames() and run_download(), so the three
         // have to change together.
         int n = 0, b = 0;
         const bool ok = two_numbers(v.c_str(), '@', n, b) && n <= 1000 && b < BLOCKS;
         x.noise = n;
         x.noise_block = b;
         return ok;
       }},
      {"--bad-check", bad_check,
       [](const std::string& v, Options& x) { return number(v.c_str(), 0, BLOCKS - 1, x.bad_check_block); }},
      {"--nack", nack,
       [](const std::string& v, Options& x) {
         // Without "@N" the session stays 0, which run_download() takes as every transfer. "3@2"
         // refuses block 3 in the second transfer only.
         int b = 0, n = 0;
         const bool ok = two_numbers(v.c_str(), '@', b, n) && b < BLOCKS;
         x.nack_block = b;
         x.nack_session = n;
         return ok;
       }},
      {"--wrong-byte", wrong_byte,
       [](const std::string& v, Options& x) { return number(v.c_str(), 0, IMAGE_LEN - 1, x.wrong_byte); }},
      {"--stop", stop,
       [](const std::string& v, Options& x) {
         // k starts from the default in Options, so "--stop 3" keeps it. It must be below
         // FRAME_LEN, so that the frame is cut before its last byte.
         int b = 0, k = x.stop_after;
         const bool ok = two_numbers(v.c_str(), ':', b, k) && b < BLOCKS && k < FRAME_LEN;
         x.stop_block = b;
         x.stop_after = k;
         return ok;
       }},
      {"--delay", delay, [](const std::string& v, Options& x) { return number(v.c_str(), 0, 100000, x.delay_ms); }},
      {"--reply-timeout", reply_timeout,
       [](const std::string& v, Options& x) { return number(v.c_str(), 1, 100000, x.reply_timeout_ms); }},
      {"--idle-timeout", idle_timeout,
       [](const std::string& v, Options& x) { return number(v.c_str(), 1, 100000, x.idle_timeout_ms); }},
  };
  for (const Value& v : values) {
    // An option that was not given is skipped, which leaves its default in Options. One given with
    // an empty text is read, and fails for want of digits.
    if (!app.count(v.option)) continue;
    if (!v.read(v.text, o)) {
      err = std::string("bad value for ") + v.option + ": '" + v.text + "'";
      return 0;
    }
  }
  if (o.hangup && o.stop_block < 0) {
    err = "--hangup goes with --stop";
    return 0;
  }
  // Without a start signal the radio would send again at once, to a line
  // that nobody reads yet.
  if (o.repeat && o.mode == MODE_UPLOAD && !o.wait_enter && o.delay_ms <= 0) {
    err = "--repeat with upload needs --wait-enter or --delay";
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- spacing record

SpacingStats spacing_stats(const std::vector<long long>& rx) {
  SpacingStats s;
  s.bytes = static_cast<long>(rx.size());
  // With fewer than two bytes there is no gap; leaving here also keeps the mean from being divided
  // by zero.
  if (rx.size() < 2) return s;
  double total = 0;
  for (size_t i = 1; i < rx.size(); ++i) {
    double g = (rx[i] - rx[i - 1]) / 1e6;
    // The first gap sets both extremes, whatever the fields held before.
    if (i == 1 || g < s.min_ms) s.min_ms = g;
    if (i == 1 || g > s.max_ms) s.max_ms = g;
    // Two character times are 4583332 ns, the 4.58 ms named in the label that write_spacing()
    // prints.
    if (rx[i] - rx[i - 1] < 2 * CHAR_NS) ++s.below_two_chars;
    total += g;
  }
  s.gaps = static_cast<long>(rx.size()) - 1;
  s.mean_ms = total / s.gaps;
  return s;
}

int write_spacing(const std::vector<long long>& rx, const std::string& path, bool list, std::string& err) {
  // Made in memory and saved through the safe helper, as every file an
  // installed program creates.
  char* text = nullptr;
  size_t text_len = 0;
  FILE* f = open_memstream(&text, &text_len);
  if (!f) {
    err = path + ": " + std::strerror(errno);
    return 0;
  }
  SpacingStats s = spacing_stats(rx);
  std::fprintf(f, "# kr710-sim: spacing of the bytes received, start to start, in ms\n");
  std::fprintf(f, "bytes %ld\ngaps %ld\n", s.bytes, s.gaps);
  std::fprintf(f, "min_ms %.4f\nmax_ms %.4f\nmean_ms %.4f\n", s.min_ms, s.max_ms, s.mean_ms);
  std::fprintf(f, "below_4.58_ms %ld\n", s.below_two_chars);
  // Quarter-millisecond bins up to 20 ms, then one bin for the pauses.
  const int NB = 80;
  long bins[NB + 1] = {};
  for (size_t i = 1; i < rx.size(); ++i) {
    long long g = rx[i] - rx[i - 1];
    // A bin is 250000 ns wide. A gap of one character, 2291666 ns, gives 9, printed as 2.25-2.50;
    // a gap of 20 ms or more goes into the extra bin at index NB.
    long b = static_cast<long>(g / 250000);
    bins[b < NB ? b : NB]++;
  }
  std::fprintf(f, "histogram\n");
  for (int b = 0; b < NB; ++b)
    if (bins[b]) std::fprintf(f, "  %6.2f-%6.2f %ld\n", b * 0.25, (b + 1) * 0.25, bins[b]);
  if (bins[NB]) std::fprintf(f, "  %6.2f-    up %ld\n", NB * 0.25, bins[NB]);
  if (list) {
    std::fprintf(f, "list\n");
    for (size_t i = 1; i < rx.size(); ++i) std::fprintf(f, "  %.4f\n", (rx[i] - rx[i - 1]) / 1e6);
  }
  bool ok = std::ferror(f) == 0;
  // The buffer and its length are settled only when the stream is flushed or closed, so fclose()
  // has to come before text and text_len are used.
  if (std::fclose(f) != 0 || !text) ok = false;
  // Cleared so that an error left by an earlier call is not reported as the reason. If the helper
  // fails without setting errno, the message is just "write failed".
  errno = 0;
  if (ok && file_write_replace(path.c_str(), text, text_len, text_len ? text_len : 1) != FW_OK) {
    err = path + ": " + (errno ? std::strerror(errno) : "write failed");
    ok = false;
  } else if (!ok) {
    err = path + ": write failed";
  }
  std::free(text);
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------- the pseudo-terminal

Sim::Sim(const Options& o) : o_(o) {}

// The link is removed only if this object made it. hang_up() leaves slave_name_ in place, and
// remove_link() needs that name to tell whether the link still points to this line.
Sim::~Sim() {
  hang_up();
  if (linked_) remove_link(o_.link_path, slave_name_);
  for (int& p : stop_pipe_)
    if (p >= 0) ::close(p), p = -1;
}

int Sim::load_image(std::string& err) {
  FILE* f = std::fopen(o_.image_path.c_str(), "rb");
  if (!f) {
    err = o_.image_path + ": " + std::strerror(errno);
    return 0;
  }
  unsigned char buf[IMAGE_LEN];
  size_t n = std::fread(buf, 1, IMAGE_LEN, f);
  // One read past the expected length catches a file that is too long: 2049 bytes fill the buffer
  // but leave a byte here. The local buffer is copied only after both checks, so a failed reload
  // leaves image_ as it was.
  int extra = std::fgetc(f);
  std::fclose(f);
  if (n != IMAGE_LEN || extra != EOF) {
    err = o_.image_path + ": not a radio image (it must be exactly 2048 bytes)";
    return 0;
  }
  std::memcpy(image_, buf, IMAGE_LEN);
  return 1;
}

int Sim::open(std::string& err) {
  if (o_.mode == MODE_UPLOAD && !load_image(err)) return 0;
  // The pipe is made once and serves all sessions; next_session() renews only the line. Being
  // non-blocking, it cannot hold up the signal handler that writes to it through stop().
  if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    err = std::string("pipe: ") + std::strerror(errno);
    return 0;
  }
  return open_line(err);
}

int Sim::open_line(std::string& err) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    err = std::string("pseudo-terminal: ") + std::strerror(errno);
    return 0;
  }
  const char* name = ::ptsname(master_);
  if (!name) {
    err = std::string("ptsname: ") + std::strerror(errno);
    return 0;
  }
  std::snprintf(slave_name_, sizeof slave_name_, "%s", name);
  // Raw both ways, so nothing is echoed or translated before the program
  // sets the line up itself.
  termios t;
  if (::tcgetattr(master_, &t) == 0) {
    cfmakeraw(&t);
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    ::tcsetattr(master_, TCSANOW, &t);
  }
  // Holding the slave side open keeps the master from reporting a hang-up while the program has
  // not yet opened the device, or has closed it between transfers. linger() gives this descriptor
  // up at the end.
  slave_keep_ = ::open(slave_name_, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_keep_ < 0) {
    err = std::string(slave_name_) + ": " + std::strerror(errno);
    return 0;
  }
  // With a non-blocking master, a full buffer shows up as EAGAIN, which send() handles by polling
  // and trying again.
  int fl = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, fl | O_NONBLOCK);
  if (!o_.link_path.empty()) {
    if (!make_link(o_.link_path, slave_name_, err)) return 0;
    linked_ = true;
  }
  return 1;
}

int Sim::next_session(std::string& err) {
  // The line is gone after --hangup, so a new one is opened, possibly under another name, and the
  // link is remade to match. On a line that is still open, leftovers are dropped only if the last
  // transfer did not succeed.
  if (master_ < 0) {
    if (!open_line(err)) return 0;
    say("new line: %s", slave_name_);
  } else if (last_result_ != 0) {
    drain(200);
  }
  // Only the state of a single transfer is reset. rx_ns_ keeps growing, so the spacing record
  // covers all sessions, including the pauses between them.
  pending_.clear();
  blocks_done_ = 0;
  frame_errors_ = 0;
  if (o_.mode == MODE_UPLOAD && !load_image(err)) return 0;
  return 1;
}

// Reads and drops what comes until the line has been quiet for quiet_ms:
// the tail of a transfer that broke off must not start the next one.
void Sim::drain(int quiet_ms) {
  while (master_ >= 0 && !stop_requested_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // The timeout starts anew after each read, so drain() ends only when a full quiet_ms passes
    // without input, or on a stop or an error. What it reads does not enter the spacing record.
    int r = ::poll(p, 2, quiet_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || p[1].revents || !(p[0].revents & POLLIN)) return;
    unsigned char buf[512];
    if (::read(master_, buf, sizeof buf) <= 0) return;
  }
}

int make_link(const std::string& path, const char* target, std::string& err) {
  struct stat st;
  // lstat() looks at the name itself, so a link whose target has gone still counts as a link and
  // can be replaced, while a plain file or a directory is refused.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    err = path + ": exists and is not a symlink; not replacing it";
    return 0;
  }
  // A new link beside it, renamed over the old one: the path never points
  // nowhere, and a name that appeared meanwhile is not followed.
  std::string tmp = path + ".kr710-sim-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  // symlink() fails if the name exists, which is why a leftover from an earlier process with the
  // same number is unlinked first.
  if (::symlink(target, tmp.c_str()) != 0) {
    err = path + ": " + std::strerror(errno);
    return 0;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return 0;
  }
  return 1;
}

void remove_link(const std::string& path, const char* target) {
  char buf[PATH_MAX];
  // readlink() does not end the text with a zero, so one byte is kept back for it.
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return;
  buf[n] = '\0';
  // If the path has since been pointed elsewhere, for instance by another simulator, it is left
  // alone.
  if (std::strcmp(buf, target) == 0) ::unlink(path.c_str());
}

// Runs inside a signal handler, so it does no more than set a flag and write one byte. That byte
// is not read back anywhere: the pipe stays readable, and later polls of it return at once too.
void Sim::stop() {
  stop_requested_ = 1;
  if (stop_pipe_[1] >= 0) {
    char c = 1;
    ssize_t r = ::write(stop_pipe_[1], &c, 1);
    (void)r;
  }
}

void Sim::pull_lead() {
  // A moment first, so that what was on the wire reaches the other side
  // before the line goes: a hang-up drops unread input.
  pollfd p{stop_pipe_[0], POLLIN, 0};
  ::poll(&p, 1, 200);
  hang_up();
  say("line closed");
}

void Sim::linger(int max_ms) {
  if (master_ < 0) return;
  // Once our own slave descriptor is closed, a hang-up on the master means that the program has
  // closed its side too, and the wait can end before max_ms.
  if (slave_keep_ >= 0) ::close(slave_keep_), slave_keep_ = -1;
  const long long end = now_ns() + max_ms * 1000000LL;
  for (;;) {
    long long left = end - now_ns();
    if (left <= 0) return;
    pollfd p[2] = {{master_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // The extra millisecond rounds up: with 0.4 ms left, the division alone would give 0 and the
    // loop would spin until the end time.
    if (::poll(p, 2, static_cast<int>(left / 1000000) + 1) < 0 && errno != EINTR) return;
    if (p[1].revents || (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    if (p[0].revents & POLLIN) {
      unsigned char buf[256];
      if (::read(master_, buf, sizeof buf) <= 0) return;
    }
  }
}

// The descriptors are set to -1, so a second call does nothing; the destructor may follow
// pull_lead(). A negative master_ is also how run(), send() and recv() see that the line is gone.
void Sim::hang_up() {
  // The master first: the program's side sees the hang-up at once.
  if (master_ >= 0) ::close(master_), master_ = -1;
  if (slave_keep_ >= 0) ::close(slave_keep_), slave_keep_ = -1;
}

void Sim::say(const char* fmt, ...) {
  char line[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  // The log gets the line even with --quiet, which suppresses only the printing. Text beyond 255
  // characters is cut.
  log_ += line;
  log_ += '\n';
  if (!o_.quiet) {
    std::printf("%s\n", line);
    std::fflush(stdout);
  }
}

int Sim::send(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (master_ < 0) return 0;
    if (!o_.fast) {
      // One character after another at the line rate, on absolute times.
      long long now = now_ns();
      // After a pause the schedule has fallen behind, and keeping it would send a burst to catch
      // up. A lag over one character, say 5 ms, restarts it at now; a lag of 1 ms is kept, so
      // small delays do not lower the average rate.
      if (next_send_ns_ < now - CHAR_NS) next_send_ns_ = now;
      sleep_until(next_send_ns_);
      next_send_ns_ += CHAR_NS;
    }
    for (;;) {
      ssize_t w = ::write(master_, p + i, 1);
      if (w == 1) break;
      if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd q{master_, POLLOUT, 0};
        ::poll(&q, 1, 10);
        continue;
      }
      say("line failed while sending: %s", std::strerror(errno));
      return 0;
    }
  }
  return 1;
}

// Returns 1 with a byte in c, 0 when the time is up, and -1 when stopped or when the line is gone
// or fails. A negative timeout_ms waits without limit.
int Sim::recv(unsigned char& c, int timeout_ms) {
  // The end time is fixed once, so waits repeated after a signal do not extend the limit.
  const long long deadline = timeout_ms < 0 ? -1 : now_ns() + timeout_ms * 1000000LL;
  for (;;) {
    // Bytes already read are handed out first, before the line, the time or the stop pipe is
    // looked at.
    if (!pending_.empty()) {
      c = pending_.front();
      pending_.erase(pending_.begin());
      return 1;
    }
    if (master_ < 0) return -1;
    long long wait_ns = -1;
    if (deadline >= 0) {
      wait_ns = deadline - now_ns();
      if (wait_ns <= 0) return 0;
    }
    pollfd p[2] = {{master_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    timespec ts{static_cast<time_t>(wait_ns / 1000000000LL), static_cast<long>(wait_ns % 1000000000LL)};
    int r = ::ppoll(p, 2, wait_ns < 0 ? nullptr : &ts, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (p[1].revents) return -1;
    if (r > 0 && p[0].revents) {
      unsigned char buf[512];
      ssize_t n = ::read(master_, buf, sizeof buf);
      // All bytes of one read share a single time, so those that arrive together count as gaps of
      // 0 in the spacing record.
      long long t = now_ns();
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          pending_.push_back(buf[i]);
          received_.push_back(buf[i]);
          rx_ns_.push_back(t);
        }
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        continue;
      } else {
        say("line failed while receiving");
        return -1;
      }
    }
  }
}

// Waits for the upload to begin; 0 when stopped.
int Sim::wait_start() {
  if (o_.wait_enter) {
    say("press Enter to send (the radio's PTT key)");
    for (;;) {
      pollfd p[2] = {{0, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0 && errno != EINTR) return 0;
      if (p[1].revents) return 0;
      if (p[0].revents) {
        char buf[64];
        ssize_t n = ::read(0, buf, sizeof buf);
        // The end of standard input counts as a stop, as there is no Enter to come.
        if (n <= 0) return 0;
        if (std::memchr(buf, '\n', static_cast<size_t>(n))) break;
      }
    }
  }
  if (o_.delay_ms > 0) {
    pollfd p{stop_pipe_[0], POLLIN, 0};
    // Polling the stop pipe serves as the delay: a timeout means that the full time has passed,
    // while a readable pipe means stop.
    if (::poll(&p, 1, o_.delay_ms) > 0) return 0;
  }
  return 1;
}

int Sim::run() {
  if (master_ < 0) return 1;
  // Counted before the transfer starts, because run_download() compares the current number with
  // the N of --nack B@N.
  ++session_;
  last_result_ = o_.mode == MODE_UPLOAD ? run_upload() : run_download();
  return last_result_;
}

int Sim::run_upload() {
  // Results are 0 for a complete transfer, 1 for a failed one and 2 for one that was stopped or
  // broken off.
  if (!wait_start()) return 2;
  if (o_.silent) {
    say("silent: sending nothing");
    // With a negative idle_timeout_ms this waits until a stop is requested.
    pollfd p{stop_pipe_[0], POLLIN, 0};
    ::poll(&p, 1, o_.idle_timeout_ms);
    return 1;
  }
  int r = send_frames();
  if (r == 0) say("upload complete: 8 blocks");
  return r;
}

int Sim::send_frames() {
  next_send_ns_ = now_ns();
  for (int b = 0; b < BLOCKS; ++b) {
    if (o_.noise > 0 && o_.noise_block == b) {
      unsigned char junk[1000];
      for (int i = 0; i < o_.noise; ++i) junk[i] = NOISE[i % sizeof NOISE];
      if (!send(junk, o_.noise)) return 1;
      say("block %d: %d noise bytes first", b, o_.noise);
    }
    unsigned char f[FRAME_LEN];
    // A frame is the three header bytes, the block number, 256 data bytes and a check byte: the
    // sum of the 260 bytes before it.
    f[0] = 0x29;
    f[1] = 0x01;
    f[2] = 0x02;
    f[3] = b;
    std::memcpy(f + 4, image_ + b * 256, 256);
    // Address 0x123 is 291: block 1, offset 35, so f[39]. The flip turns 0x41 into 0x51. It comes
    // before the sum, so the check byte fits, and it touches only the frame, so image_ stays
    // right.
    if (o_.wrong_byte >= 0 && o_.wrong_byte / 256 == b) {
      f[4 + o_.wrong_byte % 256] ^= 0x10;
      say("block %d: byte 0x%03X goes out as 0x%02X", b, o_.wrong_byte, f[4 + o_.wrong_byte % 256]);
    }
    f[260] = sum(f, 260);
    // Done after the sum, so that the data is right and only the check byte is off by one; 0xFF
    // wraps to 0x00.
    if (o_.bad_check_block == b) {
      f[260] = static_cast<unsigned char>(f[260] + 1);
      say("block %d: wrong check byte 0x%02X", b, f[260]);
    }
    if (o_.stop_block == b) {
      send(f, o_.stop_after);
      say("block %d: stopped after %d bytes", b, o_.stop_after);
      if (o_.hangup) {
        pull_lead();
        return 2;
      }
      pollfd p{stop_pipe_[0], POLLIN, 0};
      ::poll(&p, 1, o_.idle_timeout_ms);
      return 2;
    }
    if (!send(f, FRAME_LEN)) return 1;
    unsigned char r = 0;
    // The next frame is not sent until this one is answered. The first byte received counts as the
    // answer, and anything but 0x06 ends the transfer.
    int got = recv(r, o_.reply_timeout_ms);
    if (got < 0) return 2;
    if (got == 0) {
      say("block %d: no answer within %d ms", b, o_.reply_timeout_ms);
      return 1;
    }
    if (r != 0x06) {
      say("block %d: answered 0x%02X, not 0x06", b, r);
      return 1;
    }
    ++blocks_done_;
    say("block %d: sent, answered 0x06", b);
  }
  return 0;
}

int Sim::run_download() {
  // Blocks are gathered here and copied to image_ only when all of them are in, so a transfer that
  // breaks off leaves image_ unchanged.
  unsigned char got[IMAGE_LEN] = {};
  for (int b = 0; b < BLOCKS; ++b) {
    unsigned char f[FRAME_LEN];
    // Bytes before a start byte are skipped, as the program skips them.
    int skipped = 0;
    for (;;) {
      // The first frame may take as long as the idle timeout allows, later ones only the frame
      // timeout. The limit applies to each byte waited for, so skipped bytes start it again.
      int t = b == 0 ? o_.idle_timeout_ms : o_.frame_timeout_ms;
      if (o_.silent && o_.idle_timeout_ms >= 0) t = o_.idle_timeout_ms;
      int r = recv(f[0], t);
      if (r < 0) return 2;
      if (r == 0) {
        say("block %d: no frame came", b);
        return 1;
      }
      // The whole range 0x20 to 0x2F counts as a start. A frame beginning with 0x2A is therefore
      // read to its end and refused by the header check below, not skipped as noise.
      if ((f[0] & 0xF0) == 0x20) break;
      ++skipped;
    }
    if (skipped) say("block %d: %d bytes before the frame skipped", b, skipped);
    int n = 1;
    bool stopped = false;
    for (; n < FRAME_LEN; ++n) {
      // n already counts the start byte, so a stop after 0 bytes acts like a stop after 1.
      if (o_.stop_block == b && n >= o_.stop_after) {
        stopped = true;
        break;
      }
      int r = recv(f[n], o_.byte_timeout_ms);
      if (r < 0) return 2;
      // A silence inside the frame leaves n at the number of bytes received, which the check below
      // reports as a broken frame. It gets no answer, not even 0x0F.
      if (r == 0) break;
    }
    if (stopped) {
      say("block %d: stopped after %d bytes", b, n);
      if (o_.hangup) {
        pull_lead();
        return 2;
      }
      pollfd p{stop_pipe_[0], POLLIN, 0};
      ::poll(&p, 1, o_.idle_timeout_ms);
      return 2;
    }
    if (n < FRAME_LEN) {
      say("block %d: frame broke off after %d bytes", b, n);
      ++frame_errors_;
      return 1;
    }
    const char* wrong = nullptr;
    char why[80];
    // The tests run from the header to the check byte and the first that fails gives the reason,
    // so a wrong block number is named even if the sum is wrong too.
    if (f[0] != 0x29 || f[1] != 0x01 || f[2] != 0x02) {
      std::snprintf(why, sizeof why, "header %02X %02X %02X, not 29 01 02", f[0], f[1], f[2]);
      wrong = why;
    } else if (f[3] != b) {
      std::snprintf(why, sizeof why, "block number %d, expected %d", f[3], b);
      wrong = why;
    } else if (sum(f, 260) != f[260]) {
      std::snprintf(why, sizeof why, "check byte 0x%02X, the sum is 0x%02X", f[260], sum(f, 260));
      wrong = why;
    }
    // A silent radio goes on listening and logs what comes, but the block is neither stored nor
    // counted, and the run ends with 1 even after eight good frames.
    if (o_.silent) {
      say("block %d: %s; not answering (silent)", b, wrong ? wrong : "received");
      continue;
    }
    if (o_.reply_delay_ms > 0) {
      pollfd p{stop_pipe_[0], POLLIN, 0};
      if (::poll(&p, 1, o_.reply_delay_ms) > 0) return 2;
    }
    if (o_.noise > 0 && o_.noise_block == b) {
      unsigned char junk[1000];
      for (int i = 0; i < o_.noise; ++i) junk[i] = NOISE[i % sizeof NOISE];
      if (!send(junk, o_.noise)) return 1;
      say("block %d: %d noise bytes before the answer", b, o_.noise);
    }
    unsigned char reply = 0x06;
    if (wrong) {
      ++frame_errors_;
      reply = 0x0F;
      say("block %d: %s; refused with 0x0F", b, wrong);
    } else if (o_.nack_block == b && (o_.nack_session == 0 || o_.nack_session == session_)) {
      reply = 0x0F;
      say("block %d: refused with 0x0F (--nack)", b);
    }
    if (!send(&reply, 1)) return 1;
    // A refusal ends the transfer, so a block is stored only after its 0x06 has been sent.
    if (reply != 0x06) return 1;
    std::memcpy(got + b * 256, f + 4, 256);
    ++blocks_done_;
    say("block %d: received, answered 0x06", b);
  }
  if (o_.silent) return 1;
  std::memcpy(image_, got, IMAGE_LEN);
  say("download complete: 8 blocks");
  if (!o_.out_path.empty()) {
    // A name typed: a link is followed only where the kernel would follow
    // it in a sticky directory; the old file stays whole on a failure.
    errno = 0;
    if (file_write_replace(o_.out_path.c_str(), image_, IMAGE_LEN, IMAGE_LEN) != FW_OK) {
      say("%s: cannot write the image: %s", o_.out_path.c_str(), std::strerror(errno));
      return 1;
    }
    say("image written to %s", o_.out_path.c_str());
  }
  if (!o_.read_back) return 0;
  say("read-back: sending the image taken");
  if (!wait_start()) return 2;
  // The count starts over, since send_frames() counts the blocks it sends back. The upload faults,
  // such as --wrong-byte, apply to this pass as well.
  blocks_done_ = 0;
  int r = send_frames();
  if (r == 0) say("read-back complete: 8 blocks");
  // The read-back decides the result of the run, even though the image has been taken and any
  // output file written by now.
  return r;
}

}  // namespace kr710sim
