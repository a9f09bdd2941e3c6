// A fresh temporary directory made current for the life of the object;
// the previous directory comes back and the tree is removed afterwards.
#pragma once
#include <dirent.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

class TempDir {
public:
  TempDir() {
    if (getcwd(old_, sizeof old_) == nullptr) old_[0] = '\0';
    const char* base = getenv("TMPDIR");
    snprintf(path_, sizeof path_, "%s/mola-test-XXXXXX", base && *base ? base : "/tmp");
    if (mkdtemp(path_) == nullptr || chdir(path_) != 0) path_[0] = '\0';
    // Name the directory as the system resolves it, so that tests can
    // compare it with getcwd.
    char real[PATH_MAX];
    if (path_[0] && realpath(path_, real)) snprintf(path_, sizeof path_, "%s", real);
  }
  ~TempDir() {
    if (old_[0]) (void)!chdir(old_);
    if (path_[0]) nftw(path_, remove_one, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return path_[0] != '\0'; }
  const char* path() const { return path_; }

  static bool write(const char* name, const std::vector<unsigned char>& bytes) {
    FILE* f = fopen(name, "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
  }
  static std::vector<unsigned char> read(const char* name) {
    std::vector<unsigned char> out;
    FILE* f = fopen(name, "rb");
    if (!f) return out;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
  }
  // The names in dir but those starting with '.', sorted.
  static std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
      closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static bool exists(const char* name) {
    struct stat st;
    return stat(name, &st) == 0;
  }

private:
  static int remove_one(const char* p, const struct stat*, int, struct FTW*) {
    chmod(p, 0700);
    return remove(p);
  }
  char old_[PATH_MAX];
  char path_[PATH_MAX];
};
