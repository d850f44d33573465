// Resident memory before and after many logo ticks and auto-hide cycles,
// driven in-process as fast as they will go.
//
//   yz-bench-growth [TICKS] [CYCLES]     (default 10000 each)
//
// Run it in a folder holding logo1.bmp and logo2.bmp. Prints one line of
// key=value pairs: resident memory (VmRSS, KiB) and the heap in use
// (mallinfo2, bytes) at the start, after the logo ticks and after the
// auto-hide cycles. The start is taken after kWarmUp ticks and cycles, so
// that what is held for good (the picture shown, the decoder's first
// allocations) is not counted as growth.
#include "AutoHide.h"
#include "BitmapFile.h"
#include "LogoCycle.h"

#include <QGuiApplication>
#include <QImage>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The bar's window as the auto-hide rule sees it.
class FakeBar : public bar::AutoHideWindow {
public:
  int Top() const override { return top_; }
  int Height() const override { return 50; }
  void SetTop(int top) override { top_ = top; }
  void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
  bool TimerEnabled() const { return timerEnabled_; }

private:
  int top_ = 0;
  bool timerEnabled_ = false;
};

constexpr long kWarmUp = 100;

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication application(argc, argv);
  const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  const long cycles = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;

  int failures = 0;
  about::LogoCycle logoCycle([&failures](std::exception_ptr) { ++failures; });
  QImage shown;
  FakeBar window;
  bar::AutoHide autoHide(window);

  const auto logoTicks = [&](long count) {
    for (long i = 0; i < count; ++i)
      if (const auto picture = logoCycle.Tick(about::LoadBitmapFile))
        shown = *picture;
  };
  long moves = 0;
  const auto autoHideCycles = [&](long count) {
    for (long i = 0; i < count; ++i) {
      autoHide.MouseEnter();
      autoHide.MouseLeave();
      for (int tick = 0; tick < 30 && window.TimerEnabled(); ++tick) {
        const int before = window.Top();
        autoHide.Tick();
        moves += window.Top() != before ? 1 : 0;
      }
    }
  };

  logoTicks(kWarmUp);
  autoHideCycles(kWarmUp);
  const long startRss = ResidentKiB();
  const std::size_t startHeap = HeapInUse();

  logoTicks(ticks);
  const long logoRss = ResidentKiB();
  const std::size_t logoHeap = HeapInUse();

  autoHideCycles(cycles);
  const long hideRss = ResidentKiB();
  const std::size_t hideHeap = HeapInUse();

  std::printf("start_rss_kib=%ld logo_rss_kib=%ld autohide_rss_kib=%ld start_heap=%zu "
              "logo_heap=%zu autohide_heap=%zu ticks=%ld cycles=%ld failed_loads=%d moves=%ld "
              "driven=core\n",
              startRss, logoRss, hideRss, startHeap, logoHeap, hideHeap, ticks, cycles, failures,
              moves);
  return failures == 0 ? 0 : 1;
}
