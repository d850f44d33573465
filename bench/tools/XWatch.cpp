// A small X client for the benchmarks, timed with CLOCK_MONOTONIC.
//
//   yz-bench-xwatch start [--stdin FILE] [--log FILE] [--timeout SECONDS] -- PROGRAM [ARGS...]
//     Starts PROGRAM (fork and exec) and reports, in nanoseconds from just
//     before the fork, when its first top-level window of at least 8 x 8
//     pixels was mapped, when the server sent it its first Expose, and when
//     something was first drawn into it after that Expose (the client's first
//     paint, seen through the DAMAGE extension on the root window). Then the
//     program is ended. Prints one line:
//       mapped_ns=... exposed_ns=... painted_ns=... late=0|1 window=0x... geometry=WxH+X+Y
//       started_ns=... cpu_ns=...
//     started_ns is the CLOCK_MONOTONIC time of the fork itself; cpu_ns is the
//     CPU time the program's threads had used when its first paint was seen
//     (from /proc/PID/task/*/schedstat), which a busy machine disturbs less
//     than the elapsed times.
//     late=1 means the window was mapped before this client could select its
//     Expose events; its painted_ns then counts the first drawing of any kind,
//     the server's background fill included. Exit status 0 when all three
//     were seen, 2 on a timeout, 1 on a usage or display error.
//
//   yz-bench-xwatch click X Y [HOLD_MS]
//     Moves the pointer to root coordinates X, Y through XTest, presses the
//     left button, holds it HOLD_MS milliseconds (default 60) and releases it.
//     Prints the CLOCK_MONOTONIC time in nanoseconds at which the release was
//     handed to the server: release_ns=...
//
// The X server must be the private one of DISPLAY and XAUTHORITY.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A window may be gone by the time its events are selected; that is no
// reason to stop watching.
int IgnoreError(Display *, XErrorEvent *) {
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: yz-bench-xwatch start [--stdin FILE] [--log FILE] [--timeout SECONDS] -- "
               "PROGRAM [ARGS...]\n"
               "       yz-bench-xwatch click X Y [HOLD_MS]\n");
  return 1;
}

Display *OpenDisplay() {
  XSetErrorHandler(IgnoreError);
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr)
    std::fprintf(stderr, "yz-bench-xwatch: cannot open display %s\n",
                 std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "(unset)");
  return display;
}

struct TopLevel {
  int x = 0, y = 0, width = 0, height = 0;
  bool ownMapSeen = false; // our Expose selection was in place when it was mapped
};

// CPU time of all threads of a process, in nanoseconds; -1 if unreadable.
long long CpuNs(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR *tasks = opendir(folder.c_str());
  if (tasks == nullptr)
    return -1;
  long long total = 0;
  while (const dirent *task = readdir(tasks)) {
    if (task->d_name[0] == '.')
      continue;
    const std::string path = folder + "/" + task->d_name + "/schedstat";
    if (FILE *file = std::fopen(path.c_str(), "r")) {
      long long onCpu = 0;
      if (std::fscanf(file, "%lld", &onCpu) == 1)
        total += onCpu;
      std::fclose(file);
    }
  }
  closedir(tasks);
  return total;
}

bool Intersects(const TopLevel &window, const XRectangle &area) {
  return area.x < window.x + window.width && window.x < area.x + area.width &&
         area.y < window.y + window.height && window.y < area.y + area.height;
}

void EndChild(pid_t child) {
  kill(-child, SIGTERM);
  const long long deadline = NowNs() + 3000000000LL;
  while (NowNs() < deadline) {
    if (waitpid(child, nullptr, WNOHANG) == child)
      return;
    usleep(5000);
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
}

int Start(int argc, char **argv) {
  const char *stdinFile = "/dev/null";
  const char *logFile = "/dev/null";
  double timeoutSeconds = 30.0;
  int i = 0;
  for (; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc)
      return Usage();
    if (option == "--stdin")
      stdinFile = argv[++i];
    else if (option == "--log")
      logFile = argv[++i];
    else if (option == "--timeout")
      timeoutSeconds = std::atof(argv[++i]);
    else
      return Usage();
  }
  if (i >= argc)
    return Usage();
  char **program = argv + i;

  Display *display = OpenDisplay();
  if (display == nullptr)
    return 1;
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "yz-bench-xwatch: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = XDefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // Raw rectangles: one event per drawing request, nothing to acknowledge.
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent ignored;
    XNextEvent(display, &ignored);
  }

  const long long started = NowNs();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("yz-bench-xwatch: fork");
    return 1;
  }
  if (child == 0) {
    setpgid(0, 0);
    const int in = open(stdinFile, O_RDONLY | O_CLOEXEC);
    const int out = open(logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (in < 0 || out < 0)
      _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(program[0], program);
    _exit(127);
  }
  setpgid(child, child);

  std::map<Window, TopLevel> windows;
  Window target = 0;
  long long mapped = -1, exposed = -1, painted = -1, cpu = -1;
  bool late = false;
  const long long deadline = started + static_cast<long long>(timeoutSeconds * 1e9);
  const int fd = XConnectionNumber(display);
  while (painted < 0) {
    if (XPending(display) == 0) {
      const long long left = deadline - NowNs();
      if (left <= 0)
        break;
      pollfd wait{fd, POLLIN, 0};
      poll(&wait, 1, static_cast<int>(left / 1000000 + 1));
      if (waitpid(child, nullptr, WNOHANG) == child) {
        std::fprintf(stderr, "yz-bench-xwatch: %s ended before its window was painted\n",
                     program[0]);
        break;
      }
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const long long now = NowNs();
    switch (event.type) {
    case CreateNotify:
      if (event.xcreatewindow.parent == root) {
        TopLevel &window = windows[event.xcreatewindow.window];
        window.x = event.xcreatewindow.x;
        window.y = event.xcreatewindow.y;
        window.width = event.xcreatewindow.width;
        window.height = event.xcreatewindow.height;
        XSelectInput(display, event.xcreatewindow.window, ExposureMask | StructureNotifyMask);
        XFlush(display);
      }
      break;
    case ConfigureNotify: {
      const auto found = windows.find(event.xconfigure.window);
      if (found != windows.end()) {
        found->second.x = event.xconfigure.x;
        found->second.y = event.xconfigure.y;
        found->second.width = event.xconfigure.width;
        found->second.height = event.xconfigure.height;
      }
      break;
    }
    case MapNotify: {
      // The window's own MapNotify comes before the one its parent gets.
      const auto found = windows.find(event.xmap.window);
      if (found == windows.end())
        break;
      if (event.xmap.event == event.xmap.window) {
        found->second.ownMapSeen = true;
      } else if (event.xmap.event == root && target == 0 && found->second.width >= 8 &&
                 found->second.height >= 8) {
        target = event.xmap.window;
        mapped = now - started;
        late = !found->second.ownMapSeen;
      }
      break;
    }
    case Expose:
      if (event.xexpose.window == target && target != 0 && exposed < 0)
        exposed = now - started;
      break;
    default:
      if (event.type == damageEvent + XDamageNotify && target != 0 && (exposed >= 0 || late)) {
        XDamageNotifyEvent damage;
        std::memcpy(&damage, &event, sizeof damage);
        if (Intersects(windows[target], damage.area)) {
          painted = now - started;
          cpu = CpuNs(child);
        }
      }
      break;
    }
  }

  EndChild(child);
  const TopLevel shown = target != 0 ? windows[target] : TopLevel{};
  std::printf("mapped_ns=%lld exposed_ns=%lld painted_ns=%lld late=%d window=0x%lx "
              "geometry=%dx%d%+d%+d started_ns=%lld cpu_ns=%lld\n",
              mapped, exposed, painted, late ? 1 : 0, target, shown.width, shown.height, shown.x,
              shown.y, started, cpu);
  XCloseDisplay(display);
  return painted >= 0 && (exposed >= 0 || late) ? 0 : 2;
}

int Click(int argc, char **argv) {
  if (argc < 2 || argc > 3)
    return Usage();
  const int x = std::atoi(argv[0]);
  const int y = std::atoi(argv[1]);
  const long holdMs = argc == 3 ? std::atol(argv[2]) : 60;
  Display *display = OpenDisplay();
  if (display == nullptr)
    return 1;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "yz-bench-xwatch: the X server has no XTEST extension\n");
    return 1;
  }
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  usleep(60000); // the client sees the pointer enter before the press
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  usleep(static_cast<useconds_t>(holdMs * 1000));
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  const long long released = NowNs();
  XSync(display, False);
  std::printf("release_ns=%lld\n", released);
  XCloseDisplay(display);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return Usage();
  const std::string mode = argv[1];
  if (mode == "start")
    return Start(argc - 2, argv + 2);
  if (mode == "click")
    return Click(argc - 2, argv + 2);
  return Usage();
}
