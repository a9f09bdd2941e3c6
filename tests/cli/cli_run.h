// Runs the built mola-cli as a user would, in the current directory, and
// keeps what it wrote and its exit status.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct CliResult {
  int status = -1;  // exit status; 128 + n when a signal n ended it
  std::string out, err;
};

// Beside the test program's own folder: build/tests/test_cli, build/cli/mola-cli.
inline std::string cli_path() {
  if (const char* b = std::getenv("MOLA_BINARY_DIR")) return std::string(b) + "/cli/mola-cli";
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
  dir.erase(dir.rfind('/'));
  return dir + "/../cli/mola-cli";
}

// Reads without moving the offset the program writes at.
inline std::string slurp_fd(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = pread(fd, buf, sizeof buf, static_cast<off_t>(s.size()))) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// A run in the background: start() it, look at its stderr while it goes,
// signal it, finish() it.
class CliRun {
public:
  // env: NAME=value settings added for this run; "NAME=" alone unsets it.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::string& input = "") {
    char out_name[] = "/tmp/mola-cli-out-XXXXXX", err_name[] = "/tmp/mola-cli-err-XXXXXX",
         in_name[] = "/tmp/mola-cli-in-XXXXXX";
    out_ = mkstemp(out_name);
    err_ = mkstemp(err_name);
    in_ = mkstemp(in_name);
    unlink(out_name);
    unlink(err_name);
    unlink(in_name);
    if (out_ < 0 || err_ < 0 || in_ < 0) return false;
    fcntl(out_, F_SETFL, O_APPEND);
    fcntl(err_, F_SETFL, O_APPEND);
    if (write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return false;
    lseek(in_, 0, SEEK_SET);
    pid_ = spawn(args, env);
    return pid_ > 0;
  }
  // A disk that fills up: no file the run writes may grow past this many
  // bytes (its writes fail with EFBIG).  Set before start().
  long file_size_limit = -1;

  std::string err_so_far() const { return slurp_fd(err_); }
  // Waits, at most about max_ms, until stderr holds text; true when it does.
  bool wait_for_err(const std::string& text, int max_ms = 20000) const {
    for (int waited = 0; waited < max_ms; waited += 20) {
      if (err_so_far().find(text) != std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }
  void signal(int sig) const { kill(pid_, sig); }
  CliResult finish() {
    CliResult r;
    int st = 0;
    waitpid(pid_, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp_fd(out_);
    r.err = slurp_fd(err_);
    close(out_);
    close(err_);
    close(in_);
    return r;
  }

private:
  pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const std::string path = cli_path();
    pid_t pid = fork();
    if (pid != 0) return pid;
    int in = in_, out = out_, err = err_;
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (file_size_limit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit most = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &most);
    }
    for (const std::string& e : env) {
      size_t eq = e.find('=');
      if (eq + 1 == e.size())
        unsetenv(e.substr(0, eq).c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1, in_ = -1;
};

inline CliResult run_cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         const std::string& input = "") {
  CliRun run;
  if (!run.start(args, env, input)) return CliResult();
  return run.finish();
}
