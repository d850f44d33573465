/*
 * Tests the check that follows a minimise request and puts the bar away if the window is still on
 * the screen when the checks run out. FakeWindow stands for both the window and its timer: a
 * string gives the on-screen reading for each tick, and ticks are delivered only while the timer
 * is on. The tests cover a request that is obeyed, ignored, cancelled or repeated, and a check
 * that nobody requested.
 */
#include "bar/MinimizeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// On screen or not at each check, as the string says: '1' on screen, '0'
// not; the timer calls Check() only while it runs.
class FakeWindow : public bar::MinimizeCheckWindow {
public:
  explicit FakeWindow(std::string onScreen) : onScreen_(std::move(onScreen)) {}

  // Readings past the end repeat the last one, so "1110" is on screen for three checks and off
  // from the fourth on. The string must not be empty, or at() throws.
  bool StillOnScreen() const override {
    return onScreen_.at(std::min(checks_, onScreen_.size() - 1)) == '1';
  }
  void SetMinimizeCheckTimerEnabled(bool enabled) override { timer_ = enabled; }
  void PutAway() override { ++putAway; }

  // Runs the timer for up to `ticks` ticks.
  void Tick(bar::MinimizeCheck &check, int ticks) {
    // The timer is looked at before each tick, so a Check() that turns it off ends the loop early.
    // The reading moves on after Check(), so one check sees one reading however often it asks.
    for (int i = 0; i < ticks && timer_; ++i) {
      check.Check();
      ++checks_;
    }
  }
  bool TimerRunning() const { return timer_; }

  int putAway = 0;

private:
  std::string onScreen_;
  std::size_t checks_ = 0;
  bool timer_ = false;
};

struct Case {
  const char *what;
  std::string onScreen;  // one reading a check, the last repeated
  int ticksBeforeCancel; // -1: no cancel
  int expectedPutAway;
};

TEST(MinimizeCheckTest, PutsTheBarAwayOnlyWhenTheMinimiseWasIgnored) {
  const Case cases[] = {
      {"minimised by the window manager at once", "0", -1, 0},
      {"minimised by a slow window manager", "1110", -1, 0},
      {"minimised, then brought back from a taskbar", "1101111111111", -1, 0},
      {"ignored by the window manager", "1", -1, 1},
      {"minimised only after the checks ended", std::string(bar::kMinimizeChecks, '1') + "0", -1,
       1},
      {"brought back by the program before the end", "1", 3, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(c.onScreen);
    bar::MinimizeCheck check(window);
    check.Requested();
    EXPECT_TRUE(window.TimerRunning());
    if (c.ticksBeforeCancel >= 0) {
      window.Tick(check, c.ticksBeforeCancel);
      check.Cancel();
    }
    // Must be more ticks than kMinimizeChecks, so that an ignored request runs to its end. After a
    // cancel the timer is off and no tick is delivered.
    window.Tick(check, 100);
    EXPECT_EQ(window.putAway, c.expectedPutAway);
    EXPECT_FALSE(window.TimerRunning()) << "the timer stops once the question is settled";
  }
}

TEST(MinimizeCheckTest, EachRequestIsCheckedAfresh) {
  FakeWindow window("1");
  bar::MinimizeCheck check(window);
  check.Requested();
  // These five ticks must stay below kMinimizeChecks, or the first request would be settled before
  // the second one comes.
  window.Tick(check, 5);
  check.Requested(); // a second click: the count starts again
  window.Tick(check, bar::kMinimizeChecks - 1);
  EXPECT_EQ(window.putAway, 0);
  window.Tick(check, 1);
  EXPECT_EQ(window.putAway, 1);
}

TEST(MinimizeCheckTest, ACheckWithNoRequestDoesNothing) {
  FakeWindow window("1");
  bar::MinimizeCheck check(window);
  // Called directly, past the timer, like a tick that arrives when no request is open.
  check.Check();
  EXPECT_EQ(window.putAway, 0);
}

} // namespace
