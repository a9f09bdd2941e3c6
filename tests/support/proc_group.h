// Counting the processes of a process group, for tests of commands the
// program starts and must end.
#pragma once
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

// Processes of a group that still run (the ended ones may wait as zombies
// until their new parent collects them).
inline int live_in_group(pid_t group) {
  int n = 0;
  DIR* d = opendir("/proc");
  while (struct dirent* e = readdir(d)) {
    char path[300], buf[512];
    snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    FILE* f = fopen(path, "r");
    if (!f) continue;
    size_t len = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[len] = '\0';
    const char* p = strrchr(buf, ')');
    char state;
    int ppid, pgrp;
    if (p && sscanf(p + 1, " %c %d %d", &state, &ppid, &pgrp) == 3 && pgrp == group && state != 'Z') ++n;
  }
  closedir(d);
  return n;
}

// A process sent SIGKILL ends a moment later: waits up to about five
// seconds for the group to empty, and answers what is left.
inline int live_in_group_after_kill(pid_t group) {
  int n = live_in_group(group);
  for (int i = 0; n > 0 && i < 100; ++i) {
    usleep(50000);
    n = live_in_group(group);
  }
  return n;
}
