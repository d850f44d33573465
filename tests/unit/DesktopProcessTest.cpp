#include "app/DesktopProcess.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The signals a freshly started program finds ignored and caught, from its
// /proc status.
struct ChildSignals {
  unsigned long long ignored = 0;
  unsigned long long caught = 0;
};
ChildSignals SignalsOfAChild() {
  ChildSignals found;
  FILE *child = popen("cat /proc/self/status", "r");
  if (child == nullptr)
    return found;
  char line[256];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    const std::string text(line);
    if (text.rfind("SigIgn:", 0) == 0)
      found.ignored = std::stoull(text.substr(7), nullptr, 16);
    if (text.rfind("SigCgt:", 0) == 0)
      found.caught = std::stoull(text.substr(7), nullptr, 16);
  }
  pclose(child);
  return found;
}

constexpr unsigned long long kBrokenPipeBit = 1ULL << (SIGPIPE - 1);

class DesktopProcessTest : public testing::Test {
protected:
  void SetUp() override {
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus != nullptr)
      savedBus_ = bus;
  }
  void TearDown() override {
    if (savedBus_.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
    std::signal(SIGPIPE, SIG_DFL);
  }
  std::string savedBus_;
};

TEST_F(DesktopProcessTest, AWriteToAPipeNobodyReadsFailsInsteadOfEndingTheProgram) {
  app::SettleIntoDesktop();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  errno = 0;
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);

  // Programs started from here still get the default behaviour.
  const ChildSignals child = SignalsOfAChild();
  EXPECT_EQ(child.ignored & kBrokenPipeBit, 0U);
  EXPECT_EQ(child.caught & kBrokenPipeBit, 0U);
}

TEST_F(DesktopProcessTest, NoSessionBusIsAutolaunchedAndLaunchedProgramsNeverSeeTheChange) {
  for (const char *start : {static_cast<const char *>(nullptr), ""}) {
    if (start == nullptr)
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", start, 1);
    shell::RememberLaunchEnvironment();
    app::SettleIntoDesktop();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), app::kNoSessionBus);

    QProcessEnvironment launched;
    const shell::OverrideLauncher recorder{
        [&](const QString &, const QStringList &, const QProcessEnvironment &environment) {
          launched = environment;
          return true;
        }};
    shell::ShellExecuteA(0, nullptr, "http://www.example.com/", nullptr, nullptr,
                         shell::SW_SHOWNORMAL);
    EXPECT_EQ(launched.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
              QString::fromLatin1(start == nullptr ? "" : start));
    EXPECT_EQ(launched.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), start != nullptr);
  }
}

// Run in a child, which exits with 0 when all went as it should, else with
// the number of the first standard stream that is wrong.
int StandardStreamsOpenedAfterClosing(const std::vector<int> &closed) {
  const pid_t child = fork();
  if (child == 0) {
    for (const int stream : closed)
      close(stream);
    app::OpenClosedStandardStreams();
    // A descriptor opened now no longer lands on a standard stream.
    if (open("/dev/null", O_RDONLY) <= STDERR_FILENO)
      _exit(10);
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
      char path[PATH_MAX] = {};
      const std::string link = "/proc/self/fd/" + std::to_string(stream);
      const bool wasClosed = std::find(closed.begin(), closed.end(), stream) != closed.end();
      if (readlink(link.c_str(), path, sizeof path - 1) < 0)
        _exit(20 + stream);
      if (wasClosed && std::string(path) != "/dev/null")
        _exit(30 + stream);
      const int mode = fcntl(stream, F_GETFL) & O_ACCMODE;
      if (wasClosed && mode != (stream == STDIN_FILENO ? O_RDONLY : O_WRONLY))
        _exit(40 + stream);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesKept) {
  const std::vector<std::vector<int>> cases = {{},
                                               {STDERR_FILENO},
                                               {STDIN_FILENO},
                                               {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
                                               {STDOUT_FILENO, STDERR_FILENO}};
  for (const auto &closed : cases) {
    SCOPED_TRACE(testing::PrintToString(closed));
    EXPECT_EQ(StandardStreamsOpenedAfterClosing(closed), 0);
  }
}

// Under too low a limit the start says so, instead of failing somewhere
// in the toolkit; at the limit or with none it goes on.
TEST(OpenFiles, TooLowALimitIsToldWithTheFigures) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 64)
    GTEST_SKIP() << "the hard limit is below 64";
  const struct {
    rlim_t limit;
    const char *problem; // nullptr: none
  } cases[] = {
      {8, "only 8 files may be open at once (ulimit -n); the bar needs at least 64"},
      {63, "only 63 files may be open at once (ulimit -n); the bar needs at least 64"},
      {64, nullptr},
  };
  for (const auto &c : cases) {
    rlimit lowered = saved;
    lowered.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::optional<std::string> problem = app::TooFewOpenFiles(64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(problem.value_or("none"), c.problem != nullptr ? c.problem : "none") << c.limit;
  }
  EXPECT_EQ(app::TooFewOpenFiles(64), std::nullopt) << "under the test's own limit";
}

// A soft limit below what the bar needs is lifted when the hard limit
// allows it; one the hard limit holds down stays, for the start to report.
TEST(OpenFiles, ALowSoftLimitIsLiftedUpToTheHardOne) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 64)
    GTEST_SKIP() << "the hard limit is below 64";
  rlimit lowered = saved;
  lowered.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  app::RaiseOpenFilesLimit(64);
  rlimit raised{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(raised.rlim_cur, rlim_t{64});
  EXPECT_EQ(raised.rlim_max, saved.rlim_max);
  EXPECT_EQ(app::TooFewOpenFiles(64), std::nullopt);
}

TEST_F(DesktopProcessTest, ASessionBusOfTheDesktopIsKept) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
  app::SettleIntoDesktop();
  EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
}

} // namespace
