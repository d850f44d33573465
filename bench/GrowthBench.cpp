// Resident memory before and after many logo ticks and auto-hide cycles,
// driven in-process as fast as they will go.
//
//   yz-bench-growth [TICKS] [CYCLES] [TRAY]     (default 10000, 10000, 0)
//
// TRAY round trips into the notification area and back (the minimise button,
// then the tray menu's 显示主窗口) need a display with a notification area;
// with none they are minimise-to-the-taskbar round trips.
// Run it in a folder holding logo1.bmp and logo2.bmp, on any Qt platform
// (offscreen will do). The bar and the about window are made as at start-up
// and shown; each of the about window's timer ticks is followed by the paint
// it causes, and each auto-hide cycle is a pointer enter and leave sent to
// the bar and the bar's own timer handler run until the bar rests. Prints one line of key=value
// pairs: resident memory (VmRSS, KiB) and the heap in use (mallinfo2, bytes)
// at the start, after the logo ticks and after the auto-hide cycles, and what
// drove them. The start is taken after kWarmUp ticks and cycles, so that
// what is held for good (the picture shown, the first allocations of the
// decoder and the paint engine) is not counted as growth.
#include "about/Unit2.h"
#include "app/Unit1.h"
#include "platform/base/Handlers.h"
#include "platform/vcl/Application.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>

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

constexpr long kWarmUp = 100;
// Ticks from top 0 to rest at the top edge, and one more that finds it resting.
constexpr int kTicksToRest = 24;

} // namespace

int main(int argc, char *argv[]) {
  vcl::TApplication application(argc, argv);
  vcl::Application->Initialize();
  const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  const long cycles = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;
  const long trayTrips = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;

  int failures = 0;
  const vcl::OverrideExceptionReporter countFailures([&failures](const std::string &text) {
    ++failures;
    std::fprintf(stderr, "yz-bench-growth: %s\n", text.c_str());
  });
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  Form1->show();
  Form1->SetClientTop(0);
  Form2->ShowAbout();
  QCoreApplication::processEvents();

  const auto logoTicks = [&](long count) {
    for (long i = 0; i < count; ++i) {
      Form2->Timer1Timer();
      QCoreApplication::processEvents();
    }
  };
  // One cycle: the pointer enters the docked bar and leaves it, and the
  // timer ticks until the bar rests at the top edge.
  long moves = 0;
  const auto autoHideCycles = [&](long count) {
    for (long i = 0; i < count; ++i) {
      QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
      QCoreApplication::sendEvent(Form1, &enter);
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(Form1, &leave);
      for (int tick = 0; tick < kTicksToRest; ++tick) {
        const int before = Form1->ClientTop();
        Form1->Timer1Timer();
        moves += Form1->ClientTop() != before ? 1 : 0;
      }
      QCoreApplication::processEvents();
    }
  };

  // One round trip: into the tray by the minimise button and back by N1,
  // each let settle in the event loop as a user's clicks would.
  long inTray = 0;
  const auto trayRoundTrips = [&](long count) {
    for (long i = 0; i < count; ++i) {
      Form1->SkinButton2Click();
      QCoreApplication::processEvents();
      inTray += Form1->isVisible() ? 0 : 1;
      Form1->N1Click();
      QCoreApplication::processEvents();
    }
  };

  logoTicks(kWarmUp);
  autoHideCycles(kWarmUp);
  trayRoundTrips(trayTrips > 0 ? kWarmUp : 0);
  const long startRss = ResidentKiB();
  const std::size_t startHeap = HeapInUse();

  logoTicks(ticks);
  const long logoRss = ResidentKiB();
  const std::size_t logoHeap = HeapInUse();

  autoHideCycles(cycles);
  const long hideRss = ResidentKiB();
  const std::size_t hideHeap = HeapInUse();

  trayRoundTrips(trayTrips);
  const long trayRss = ResidentKiB();
  const std::size_t trayHeap = HeapInUse();

  std::printf("start_rss_kib=%ld logo_rss_kib=%ld autohide_rss_kib=%ld tray_rss_kib=%ld "
              "start_heap=%zu logo_heap=%zu autohide_heap=%zu tray_heap=%zu ticks=%ld cycles=%ld "
              "tray_trips=%ld in_tray=%ld failed_loads=%d moves=%ld "
              "logo_driver=TForm2::Timer1Timer autohide_driver=TForm1:enter,leave,Timer1Timer "
              "tray_driver=TForm1:SkinButton2Click,N1Click\n",
              startRss, logoRss, hideRss, trayRss, startHeap, logoHeap, hideHeap, trayHeap, ticks,
              cycles, trayTrips, inTray, failures, moves);
  return failures == 0 ? 0 : 1;
}
