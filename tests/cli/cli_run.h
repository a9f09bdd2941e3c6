// Runs the built mola-cli as a user would, in the current directory, and
// keeps what it wrote and its exit status.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct CliResult {
  int status = -1;   // exit status; 128 + n when a signal n ended it
  std::string out, err;
};

// Beside the test program's own folder: build/tests/test_cli, build/cli/mola-cli.
inline std::string cli_path() {
  if (const char* b = std::getenv("MOLA_BINARY_DIR")) return std::string(b) + "/cli/mola-cli";
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, (size_t)n) : std::string("./x");
  dir.erase(dir.rfind('/'));
  return dir + "/../cli/mola-cli";
}

inline std::string slurp_fd(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
  return s;
}

// env: NAME=value settings added for this run; "NAME=" alone unsets it.
inline CliResult run_cli(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, const std::string& input = "") {
  CliResult r;
  char out_name[] = "/tmp/mola-cli-out-XXXXXX", err_name[] = "/tmp/mola-cli-err-XXXXXX",
       in_name[] = "/tmp/mola-cli-in-XXXXXX";
  int out = mkstemp(out_name), err = mkstemp(err_name), in = mkstemp(in_name);
  unlink(out_name);
  unlink(err_name);
  unlink(in_name);
  if (write(in, input.data(), input.size()) != (ssize_t)input.size()) return r;
  lseek(in, 0, SEEK_SET);
  const std::string path = cli_path();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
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
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = slurp_fd(out);
  r.err = slurp_fd(err);
  close(out);
  close(err);
  close(in);
  return r;
}
