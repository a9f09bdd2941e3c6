// mola-cli as a user runs it: write then read against the radio simulator
// pacing itself at the real line rate, each against its floor; and the time
// show, show --json, diff and print take per image, as a program started
// from the shell and inside one process.
//
//   bench_cli [N]          N images for show and diff (default 200)
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cli/fields.h"
#include "cli/json.h"
#include "cli/show_text.h"
#include "model/image.h"
#include "platform/pacing.h"
#include "radio/clone_frame.h"
#include "sim.h"

namespace {

const double CHAR_S = CHAR_TIME_NS / 1e9;

double now_s() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs mola-cli with its output thrown away; its exit status.
int run_cli(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* null = std::fopen("/dev/null", "w");
    if (null) {
      dup2(fileno(null), 1);
      dup2(fileno(null), 2);
    }
    std::vector<char*> argv{const_cast<char*>(MOLA_CLI_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MOLA_CLI_EXE, argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One transfer against the simulator on its own thread: wall time of the
// mola-cli run and what the simulator says.
struct Transfer {
  double wall = 0;
  int cli = -1, sim = -1;
};

Transfer transfer(kr710sim::Options o, const std::vector<std::string>& args_before_port,
                  const std::vector<std::string>& args_after_port) {
  Transfer t;
  o.quiet = true;
  kr710sim::Sim sim(o);
  std::string err;
  if (sim.open(err) != 1) {
    std::fprintf(stderr, "bench_cli: %s\n", err.c_str());
    return t;
  }
  std::thread th([&] { t.sim = sim.run(); });
  std::vector<std::string> args = args_before_port;
  args.push_back("-p");
  args.push_back(sim.device());
  args.insert(args.end(), args_after_port.begin(), args_after_port.end());
  const double t0 = now_s();
  t.cli = run_cli(args);
  t.wall = now_s() - t0;
  sim.stop();
  th.join();
  return t;
}

void random_image(unsigned char* img, unsigned seed) {
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) {
    seed = seed * 1103515245u + 12345u;
    img[i] = static_cast<unsigned char>(seed >> 16);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  // The transfers' backups would pile up in the home directory.
  setenv("MOLA_BACKUP_DIR", "none", 0);
  char dir[] = "/tmp/bench-cli-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::fprintf(stderr, "bench_cli: no scratch directory\n");
    return 1;
  }
  unsigned char img[CLONE_IMAGE_LEN];
  random_image(img, 7);
  FILE* f = std::fopen("a.k71", "wb");
  if (!f || std::fwrite(img, 1, sizeof img, f) != sizeof img || std::fclose(f) != 0) return 1;

  std::printf("mola-cli against the simulator at 4800 baud, 8N2 (a character is %.3f ms, bytes sent %.3f ms apart)\n",
              CHAR_S * 1e3, byte_spacing_ns() / 1e6);
  kr710sim::Options d;
  d.mode = kr710sim::MODE_DOWNLOAD;
  d.out_path = std::string(dir) + "/radio.k71";
  Transfer w = transfer(d, {"write", "--yes"}, {"a.k71"});
  // 2088 frame bytes at two character times, 8 replies at one, 8 x (110 + 165) ms.
  const double dl_floor = 2088 * 2 * CHAR_S + 8 * CHAR_S + 8 * 0.275;
  std::printf("write: %.3f s from start to exit, floor %.3f s, ratio %.3f (limit 1.05)\n", w.wall, dl_floor,
              w.wall / dl_floor);

  kr710sim::Options u;
  u.mode = kr710sim::MODE_UPLOAD;
  u.image_path = d.out_path;
  u.delay_ms = 1000;  // the radio's PTT, after the program has drained the line
  Transfer r = transfer(u, {"read"}, {"-o", "back.k71"});
  // From the first frame byte on: the simulator's 2088 characters, the
  // 110 ms before each 0x06 and after the last, 8 replies.
  const double ul_floor = 2088 * CHAR_S + 8 * 0.110 + 0.110 + 8 * CHAR_S;
  const double ul_wall = r.wall - u.delay_ms / 1e3;
  std::printf(
      "read:  %.3f s to exit once the radio starts (%.3f s in all, less the 1 s the radio waits), floor %.3f s, ratio "
      "%.3f\n",
      ul_wall, r.wall, ul_floor, ul_wall / ul_floor);

  // What write sends is the file as Open and Download encode it.
  unsigned char sent[CLONE_IMAGE_LEN];
  reset_model();
  std::memcpy(eeprom_data, img, sizeof img);
  extract(eeprom_data);
  std::memcpy(sent, eeprom_data, sizeof sent);
  format(sent);
  bool same = true;
  for (const char* name : {"radio.k71", "back.k71"}) {
    unsigned char got[CLONE_IMAGE_LEN];
    FILE* b = std::fopen(name, "rb");
    same = same && b && std::fread(got, 1, sizeof got, b) == sizeof got && std::memcmp(got, sent, sizeof got) == 0;
    if (b) std::fclose(b);
  }
  std::printf("the radio got the encoded file, and read gave it back, byte for byte: %s\n", same ? "yes" : "NO");

  // Per image, as started from the shell.
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    random_image(img, 1000 + i);
    names.push_back("img" + std::to_string(i) + ".k71");
    FILE* g = std::fopen(names.back().c_str(), "wb");
    if (!g || std::fwrite(img, 1, sizeof img, g) != sizeof img || std::fclose(g) != 0) return 1;
  }
  const struct {
    const char* what;
    std::vector<std::string> (*args)(const std::string&, const std::string&);
  } runs[] = {
      {"show",
       [](const std::string& a, const std::string&) {
         return std::vector<std::string>{"show", a};
       }},
      {"show --json",
       [](const std::string& a, const std::string&) {
         return std::vector<std::string>{"show", a, "--json"};
       }},
      {"diff",
       [](const std::string& a, const std::string& b) {
         return std::vector<std::string>{"diff", a, b};
       }},
      {"print",
       [](const std::string& a, const std::string&) {
         return std::vector<std::string>{"print", a};
       }},
  };
  for (const auto& run : runs) {
    const double t0 = now_s();
    for (int i = 0; i < n; ++i) run_cli(run.args(names[i], names[(i + 1) % n]));
    std::printf("%-12s %.2f ms per image as a program (%d images)\n", run.what, (now_s() - t0) * 1e3 / n, n);
  }

  // Inside one process: decoding and the output alone.
  FILE* null = std::fopen("/dev/null", "w");
  double t0 = now_s();
  for (int i = 0; i < n; ++i) {
    random_image(img, 1000 + i);
    reset_model();
    std::memcpy(eeprom_data, img, sizeof img);
    extract(eeprom_data);
    write_setup_text(null, "x.k71");
  }
  std::printf("%-12s %.3f ms per image in one process\n", "show", (now_s() - t0) * 1e3 / n);
  t0 = now_s();
  for (int i = 0; i < n; ++i) {
    random_image(img, 1000 + i);
    reset_model();
    std::memcpy(eeprom_data, img, sizeof img);
    extract(eeprom_data);
    write_json(null, collect_fields());
  }
  std::printf("%-12s %.3f ms per image in one process\n", "show --json", (now_s() - t0) * 1e3 / n);
  t0 = now_s();
  for (int i = 0; i < n; ++i) {
    std::vector<Field> a, b;
    for (int k = 0; k < 2; ++k) {
      random_image(img, 1000 + i + k);
      reset_model();
      std::memcpy(eeprom_data, img, sizeof img);
      extract(eeprom_data);
      (k ? b : a) = collect_fields();
    }
    int differ = 0;
    for (size_t j = 0; j < a.size(); ++j) differ += !a[j].same_value(b[j]);
    if (differ < 0) std::printf("?");
  }
  std::printf("%-12s %.3f ms per pair in one process (decode both, compare every field)\n", "diff",
              (now_s() - t0) * 1e3 / n);
  std::fclose(null);

  for (const std::string& name : names) unlink(name.c_str());
  unlink("a.k71");
  unlink("back.k71");
  unlink("radio.k71");
  if (chdir("/") == 0) rmdir(dir);
  if (w.cli != 0 || r.cli != 0 || w.sim != 0 || r.sim != 0 || !same) {
    std::fprintf(stderr, "bench_cli: a transfer failed (write %d/%d, read %d/%d)\n", w.cli, w.sim, r.cli, r.sim);
    return 1;
  }
  return 0;
}
