#include "AutoHide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bar::AutoHide;

// A window that only remembers where it is and whether its timer runs.
class FakeWindow : public bar::AutoHideWindow {
public:
  explicit FakeWindow(int top, int height = 50) : top_(top), height_(height) {}

  int Top() const override { return top_; }
  int Height() const override { return height_; }
  void SetTop(int top) override { top_ = top; }
  void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }

  bool TimerEnabled() const { return timerEnabled_; }

private:
  int top_;
  int height_;
  bool timerEnabled_ = false; // disabled when the window is created
};

// Ticks only while the timer runs, as the real timer would.
void RunTicks(FakeWindow &window, AutoHide &autoHide, int ticks) {
  for (int i = 0; i < ticks && window.TimerEnabled(); ++i)
    autoHide.Tick();
}

enum class Event { Enter, Leave };

struct StateCase {
  const char *what;
  int top;
  Event event;
  int ticks;
  int expectedTop;
  bool expectedTimer;
};

TEST(AutoHide, StatesByPosition) {
  const StateCase cases[] = {
      {"top 50 is left alone on enter", 50, Event::Enter, 0, 50, false},
      {"top 50 stays on leave, ticks change nothing", 50, Event::Leave, 100, 50, true},
      {"top 200 stays on leave", 200, Event::Leave, 100, 200, true},
      {"top 49 docks on enter", 49, Event::Enter, 0, 0, false},
      {"top 30 docks on enter", 30, Event::Enter, 0, 0, false},
      {"top 1 docks on enter", 1, Event::Enter, 0, 0, false},
      {"top 30 stays on leave", 30, Event::Leave, 100, 30, true},
      {"top 1 is above 0 and never moved by ticks", 1, Event::Leave, 100, 1, true},
      {"docked bar rests at -46", 0, Event::Leave, 100, -46, true},
      {"odd top ends one pixel higher", -1, Event::Leave, 100, -47, true},
      {"-45 slides once to -47", -45, Event::Leave, 100, -47, true},
      {"-46 is at rest already", -46, Event::Leave, 100, -46, true},
      {"halfway up, an enter docks at once", -20, Event::Enter, 0, 0, false},
      {"at rest, an enter docks at once", -46, Event::Enter, 0, 0, false},
      {"dragged far above the edge, an enter docks", -300, Event::Enter, 0, 0, false},
      {"dragged far above the edge, ticks change nothing", -300, Event::Leave, 100, -300, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(c.top);
    AutoHide autoHide(window);
    if (c.event == Event::Enter)
      autoHide.MouseEnter();
    else
      autoHide.MouseLeave();
    RunTicks(window, autoHide, c.ticks);
    EXPECT_EQ(window.Top(), c.expectedTop);
    EXPECT_EQ(window.TimerEnabled(), c.expectedTimer);
  }
}

TEST(AutoHide, DockedBarTakesTwentyThreeTicksToRestAndStays) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseLeave();

  std::vector<int> tops;
  for (int tick = 0; tick < 23; ++tick) {
    autoHide.Tick();
    tops.push_back(window.Top());
  }
  ASSERT_EQ(tops.size(), 23U);
  EXPECT_EQ(tops.front(), -2);
  EXPECT_EQ(tops[21], -44);
  EXPECT_EQ(tops.back(), -46);

  for (int tick = 0; tick < 50; ++tick)
    autoHide.Tick();
  EXPECT_EQ(window.Top(), -46);
  EXPECT_TRUE(window.TimerEnabled()) << "the tick never stops the timer";
}

TEST(AutoHide, LowestTopFollowsTheHeight) {
  EXPECT_EQ(bar::LowestTop(50), -45);
  FakeWindow window(0, 20);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.Top(), -16); // -14 is still at or above 5 - 20
}

TEST(AutoHide, EnterWhileSlidingBringsTheBarBackAndStopsTheTimer) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 10);
  ASSERT_EQ(window.Top(), -20);

  autoHide.MouseEnter();
  EXPECT_EQ(window.Top(), 0);
  EXPECT_FALSE(window.TimerEnabled());
}

TEST(AutoHide, CrossingFromOneControlToAnotherKeepsTheTimerOff) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.MouseLeave(); // off the background...
  autoHide.MouseEnter(); // ...onto the edit box
  EXPECT_FALSE(window.TimerEnabled());
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.Top(), 0);
}

TEST(AutoHide, OpenEngineListKeepsADockedBarInPlace) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.PopupOpened();
  autoHide.MouseLeave(); // reported by the toolkit as the list opens
  EXPECT_FALSE(window.TimerEnabled());
  autoHide.Tick(); // a tick already on its way
  EXPECT_EQ(window.Top(), 0);
  EXPECT_TRUE(autoHide.IsPopupOpen());
}

TEST(AutoHide, OpeningTheListStopsASlide) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 3);
  autoHide.PopupOpened();
  EXPECT_FALSE(window.TimerEnabled());
  autoHide.Tick();
  EXPECT_EQ(window.Top(), -6);
}

struct PopupCloseCase {
  const char *what;
  int top;
  bool pointerOverBar;
  int expectedTop;
  bool expectedTimer;
};

TEST(AutoHide, WhereThePointerIsWhenTheListClosesDecides) {
  const PopupCloseCase cases[] = {
      {"closed over a docked bar: stays", 0, true, 0, false},
      {"closed off a docked bar: slides to rest", 0, false, -46, true},
      {"closed over a bar at 30: docks, as on an enter", 30, true, 0, false},
      {"closed off a bar at 30: stays", 30, false, 30, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(c.top);
    AutoHide autoHide(window);
    autoHide.PopupOpened();
    autoHide.MouseLeave();
    autoHide.PopupClosed(c.pointerOverBar);
    EXPECT_FALSE(autoHide.IsPopupOpen());
    RunTicks(window, autoHide, 100);
    EXPECT_EQ(window.Top(), c.expectedTop);
    EXPECT_EQ(window.TimerEnabled(), c.expectedTimer);
  }
}

TEST(AutoHide, LeaveAfterTheListClosedSlidesAgain) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.PopupOpened();
  autoHide.PopupClosed(true);
  autoHide.MouseLeave();
  EXPECT_TRUE(window.TimerEnabled());
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.Top(), -46);
}

} // namespace
