// Resident memory before and after many logo ticks and auto-hide cycles,
// driven in-process as fast as they will go.
//
//   yz-bench-growth [TICKS] [CYCLES]     (default 10000 each)
//
// Run it in a folder holding logo1.bmp and logo2.bmp, on any Qt platform
// (offscreen will do). The about window is shown, and each of its timer's
// ticks is followed by the paint it causes. Prints one line of key=value
// pairs: resident memory (VmRSS, KiB) and the heap in use (mallinfo2, bytes)
// at the start, after the logo ticks and after the auto-hide cycles, and what
// drove them. The start is taken after kWarmUp ticks and cycles, so that
// what is held for good (the picture shown, the first allocations of the
// decoder and the paint engine) is not counted as growth.
#include "AutoHide.h"
#include "Unit2.h"
#include "vcl/Application.h"
#include "vcl/Handlers.h"

#include <QCoreApplication>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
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
  vcl::TApplication application(argc, argv);
  vcl::Application->Initialize();
  const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  const long cycles = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;

  int failures = 0;
  vcl::SetExceptionReporter([&failures](const std::string &text) {
    ++failures;
    std::fprintf(stderr, "yz-bench-growth: %s\n", text.c_str());
  });
  vcl::Application->CreateForm(Form2);
  Form2->ShowAbout();
  QCoreApplication::processEvents();

  FakeBar window;
  bar::AutoHide autoHide(window);

  const auto logoTicks = [&](long count) {
    for (long i = 0; i < count; ++i) {
      Form2->Timer1Timer();
      QCoreApplication::processEvents();
    }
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
              "logo_driver=TForm2::Timer1Timer autohide_driver=bar::AutoHide\n",
              startRss, logoRss, hideRss, startHeap, logoHeap, hideHeap, ticks, cycles, failures,
              moves);
  return failures == 0 ? 0 : 1;
}
