// The serial port's settings come back when a signal ends the program that
// holds it; a MOLA_COMn path of any length is taken whole or refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/headless.h"
#include "platform/serial.h"

namespace {

TEST(SerialSignals, PortSettingsComeBackWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string name = ptsname(master);
    int slave = open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Settings of someone else's: 9600 baud, a line discipline that echoes
    // and edits lines, CR read as NL.  (A pseudo-terminal keeps no parity or
    // character size of its own.)
    termios mine;
    ASSERT_EQ(tcgetattr(slave, &mine), 0);
    cfsetispeed(&mine, B9600);
    cfsetospeed(&mine, B9600);
    mine.c_lflag |= ECHO | ICANON | ISIG;
    mine.c_iflag |= ICRNL;
    mine.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &mine), 0);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      headless::start();
      SerialPort port;
      if (!port.open_path(name.c_str(), 0)) _exit(3);
      termios raw;
      tcgetattr(port.fd(), &raw);
      char c = cfgetospeed(&raw) == B4800 ? 'R' : 'x';
      if (write(ready[1], &c, 1) != 1) _exit(4);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 'R');  // the port was in the clone settings
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);

    termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
    EXPECT_FALSE(after.c_cflag & CSTOPB);
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG));
    EXPECT_TRUE(after.c_iflag & ICRNL);
    close(slave);
    close(master);
  }
}

TEST(SerialPaths, LongComSettingIsTakenWholeOrRefusedAsTooLong) {
  headless::start();
  struct Case {
    size_t len;
    int kind;
  } cases[] = {{300, SE_NO_DEVICE}, {1000, SE_NO_DEVICE}, {5000, SE_OTHER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    std::string path = "/tmp/mola-no-such-dir/";
    path += std::string(c.len - path.size() - 4, 'd') + "tail";
    setenv("MOLA_COM1", path.c_str(), 1);
    SerialPort port;
    EXPECT_EQ(port.open(0), 0);
    unsetenv("MOLA_COM1");
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(port.error(), c.kind);
    std::string msg = port.message();
    // The message ends the path as the user gave it, never a cut one.
    EXPECT_NE(msg.find("dddtail"), std::string::npos) << msg;
    if (c.kind == SE_NO_DEVICE) {
      EXPECT_EQ(port.device(), path);
    } else {
      EXPECT_NE(msg.find("too long"), std::string::npos) << msg;
    }
  }
}

}  // namespace
