// Records the CLOCK_MONOTONIC time at which it was started, and exits.
//
//   yz-bench-stamp [--record FILE] [ARGS...]
//
// Appends one line to FILE, or else to the file named by YZ_BENCH_STAMP_FILE:
//   <nanoseconds> <program name> <each argument in hex, space-separated>
// Put on PATH under the name xdg-open, it stands in for the launcher, so a
// benchmark sees when a program handed an address over; named in a desktop
// entry, it stands in for the browser.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long started = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;

  int first = 1;
  const char *record = std::getenv("YZ_BENCH_STAMP_FILE");
  if (argc >= 3 && std::strcmp(argv[1], "--record") == 0) {
    record = argv[2];
    first = 3;
  }
  if (record == nullptr || *record == '\0') {
    std::fprintf(stderr, "yz-bench-stamp: no --record FILE and no YZ_BENCH_STAMP_FILE\n");
    return 2;
  }
  const char *name = std::strrchr(argv[0], '/');
  std::string line = std::to_string(started) + ' ' + (name != nullptr ? name + 1 : argv[0]);
  static const char kHex[] = "0123456789abcdef";
  for (int i = first; i < argc; ++i) {
    line += ' ';
    for (const char *c = argv[i]; *c != '\0'; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    }
  }
  line += '\n';
  // One write with O_APPEND keeps lines whole when several stamps race.
  const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    std::perror("yz-bench-stamp");
    return 1;
  }
  close(fd);
  return 0;
}
