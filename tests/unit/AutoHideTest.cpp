#include "bar/AutoHide.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using bar::AutoHide;

// A window that only remembers where it is and whether its timer runs.
class FakeWindow : public bar::AutoHideWindow {
public:
  explicit FakeWindow(int top, int height = 50, int edge = 0)
      : top_(top), height_(height), edge_(edge) {}

  int ClientTop() const override { return top_; }
  int ClientHeight() const override { return height_; }
  int EdgeTop() const override { return edge_; }
  void SetClientTop(int top) override { top_ = top; }
  bool MoveHeld() const override { return false; }
  void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }

  bool TimerEnabled() const { return timerEnabled_; }

private:
  int top_;
  int height_;
  int edge_;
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

// Each case on a fresh bar whose edge is at `edge`.
template <std::size_t N> void RunStateCases(const StateCase (&cases)[N], int edge) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(c.top, 50, edge);
    AutoHide autoHide(window);
    if (c.event == Event::Enter)
      autoHide.MouseEnter();
    else
      autoHide.MouseLeave();
    RunTicks(window, autoHide, c.ticks);
    EXPECT_EQ(window.ClientTop(), c.expectedTop);
    EXPECT_EQ(window.TimerEnabled(), c.expectedTimer);
  }
}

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
  RunStateCases(cases, 0);
}

TEST(AutoHide, DockedBarTakesTwentyThreeTicksToRestAndStays) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseLeave();

  std::vector<int> tops;
  for (int tick = 0; tick < 23; ++tick) {
    autoHide.Tick();
    tops.push_back(window.ClientTop());
  }
  ASSERT_EQ(tops.size(), 23U);
  EXPECT_EQ(tops.front(), -2);
  EXPECT_EQ(tops[21], -44);
  EXPECT_EQ(tops.back(), -46);

  for (int tick = 0; tick < 50; ++tick)
    autoHide.Tick();
  EXPECT_EQ(window.ClientTop(), -46);
  EXPECT_TRUE(window.TimerEnabled()) << "the tick never stops the timer";
}

// GNOME Shell draws its 32-pixel top bar over every window: the bar docks at
// its lower edge and hides there, its strip showing below the top bar.
TEST(AutoHide, UnderAPanelTheEdgeIsThePanelsLowerEdge) {
  const StateCase cases[] = {
      {"81 is within docking distance of the edge", 81, Event::Enter, 0, 32, false},
      {"82 is not", 82, Event::Enter, 0, 82, false},
      {"10, over the panel, docks below it", 10, Event::Enter, 0, 32, false},
      {"docked at the edge, rests with 4 rows below it", 32, Event::Leave, 100, -14, true},
      {"a bar at the screen's top is hidden all but 4 rows", 0, Event::Leave, 100, -14, true},
      {"34 is below the edge and never slides", 34, Event::Leave, 100, 34, true},
  };
  RunStateCases(cases, 32);
}

TEST(AutoHide, StopKeepsABarBroughtBackFromSlidingAway) {
  FakeWindow window(-20);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  autoHide.Stop();
  window.SetClientTop(0);
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), 0);
  EXPECT_FALSE(window.TimerEnabled());

  autoHide.MouseLeave();
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), -46) << "the next leave slides it away again";
}

TEST(AutoHide, LowestTopFollowsTheHeight) {
  EXPECT_EQ(bar::LowestTop(50), -45);
  FakeWindow window(0, 20);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), -16); // -14 is still at or above 5 - 20
}

TEST(AutoHide, EnterWhileSlidingBringsTheBarBackAndStopsTheTimer) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 10);
  ASSERT_EQ(window.ClientTop(), -20);

  autoHide.MouseEnter();
  EXPECT_EQ(window.ClientTop(), 0);
  EXPECT_FALSE(window.TimerEnabled());
}

// The user drags the docked bar by its background: the window manager's
// move loop takes the pointer while the button is held (a leave) and gives
// it back over the bar where the bar was let go (an enter, which openbox
// marks as the end of its grab; KWin's the bar tells by the leave the
// toolkit kept to itself). The bar stays there
// while the pointer rests on it; the next real enter docks it if it is
// near the edge, and a leave lets a bar at or above the edge slide.
TEST(AutoHide, ABarLetGoOfStaysWhereTheUserPutIt) {
  struct DragCase {
    const char *what;
    int letGoAt;
    int afterLeave;     // the top once the pointer leaves and ticks run
    int afterNextEnter; // the top once the pointer comes back
  };
  const DragCase cases[] = {
      {"to 150", 150, 150, 150},           {"to 50, the docking distance", 50, 50, 50},
      {"to 30, near the edge", 30, 30, 0}, {"to 1", 1, 1, 0},
      {"along the edge", 0, -46, 0},       {"above the edge", -20, -46, 0},
  };
  struct LoopCase {
    const char *what;
    bool leaveSeen;
    bar::Arrival arrival;
  };
  const LoopCase loops[] = {
      {"openbox: a grab and its end", true, bar::Arrival::GrabEnded},
      {"a leave and a plain enter", true, bar::Arrival::Entered},
      {"KWin: the leave kept by the toolkit, the loop's end", false, bar::Arrival::GrabEnded},
  };
  for (const auto &loop : loops) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(loop.what) + ", " + c.what);
      FakeWindow window(0);
      AutoHide autoHide(window);
      autoHide.MouseEnter();
      autoHide.DragStarted();
      if (loop.leaveSeen)
        autoHide.MouseLeave(true); // the move loop takes the pointer
      RunTicks(window, autoHide, 100);
      ASSERT_EQ(window.ClientTop(), 0) << "the bar slid away from under the drag";
      window.SetClientTop(c.letGoAt);
      autoHide.MouseEnter(loop.arrival);
      EXPECT_FALSE(window.TimerEnabled());
      RunTicks(window, autoHide, 100);
      EXPECT_EQ(window.ClientTop(), c.letGoAt) << "while the pointer rests on it";

      autoHide.MouseLeave();
      RunTicks(window, autoHide, 100);
      EXPECT_EQ(window.ClientTop(), c.afterLeave);
      autoHide.MouseEnter();
      EXPECT_EQ(window.ClientTop(), c.afterNextEnter);
    }
  }
}

// fvwm ends its move loop over its frame: the bar hears no enter, and the
// next leave and enter are the pointer's own.
TEST(AutoHide, AMoveLoopWhoseEndTheBarMissesIsOverAtTheNextLeave) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.DragStarted();
  autoHide.MouseLeave(true);
  window.SetClientTop(30);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), 30);
  autoHide.MouseEnter();
  EXPECT_EQ(window.ClientTop(), 0);
}

// A pointer grab ending over the bar (the end of a move loop the bar did
// not hear begin) docks nothing either.
TEST(AutoHide, TheEndOfAGrabDocksNothing) {
  FakeWindow window(30);
  AutoHide autoHide(window);
  autoHide.MouseEnter(bar::Arrival::GrabEnded);
  EXPECT_EQ(window.ClientTop(), 30);
  EXPECT_FALSE(window.TimerEnabled());
  autoHide.MouseEnter();
  EXPECT_EQ(window.ClientTop(), 0);
}

// Only the drag's own leave is passed over: one with the button held,
// after a press on the bar's drag area.
TEST(AutoHide, ALeaveThatIsNoDragsOwnIsALeave) {
  struct LeaveCase {
    const char *what;
    std::function<void(AutoHide &)> before;
    bool buttonHeld;
  };
  const LeaveCase cases[] = {
      {"the button held, no drag", [](AutoHide &) {}, true},
      {"a drag the bar followed by itself", [](AutoHide &a) { a.DragStarted(); }, false},
      {"the leave after a drag's own",
       [](AutoHide &a) {
         a.DragStarted();
         a.MouseLeave(true);
         a.MouseEnter();
       },
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(0);
    AutoHide autoHide(window);
    autoHide.MouseEnter();
    c.before(autoHide);
    autoHide.MouseLeave(c.buttonHeld);
    RunTicks(window, autoHide, 100);
    EXPECT_EQ(window.ClientTop(), -46);
  }
}

TEST(AutoHide, CrossingFromOneControlToAnotherKeepsTheTimerOff) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.MouseLeave(); // off the background...
  autoHide.MouseEnter(); // ...onto the edit box
  EXPECT_FALSE(window.TimerEnabled());
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), 0);
}

TEST(AutoHide, OpenEngineListKeepsADockedBarInPlace) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.PopupOpened();
  autoHide.MouseLeave(); // reported by the toolkit as the list opens
  EXPECT_FALSE(window.TimerEnabled());
  autoHide.Tick(); // a tick already on its way
  EXPECT_EQ(window.ClientTop(), 0);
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
  EXPECT_EQ(window.ClientTop(), -6);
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
    EXPECT_EQ(window.ClientTop(), c.expectedTop);
    EXPECT_EQ(window.TimerEnabled(), c.expectedTimer);
  }
}

TEST(AutoHide, TheBarStaysPutWhileAnyPopupIsOpen) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  autoHide.PopupOpened(); // the query box's candidates
  autoHide.PopupOpened(); // the engine list
  autoHide.MouseLeave();
  autoHide.PopupClosed(false);
  EXPECT_TRUE(autoHide.IsPopupOpen());
  EXPECT_FALSE(window.TimerEnabled());
  autoHide.PopupClosed(false);
  EXPECT_FALSE(autoHide.IsPopupOpen());
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), -46);
}

TEST(AutoHide, AStrayCloseIsIgnored) {
  FakeWindow window(0);
  AutoHide autoHide(window);
  autoHide.PopupClosed(false);
  EXPECT_FALSE(autoHide.IsPopupOpen());
  autoHide.PopupOpened();
  EXPECT_TRUE(autoHide.IsPopupOpen());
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
  EXPECT_EQ(window.ClientTop(), -46);
}

// A window placed by a window manager: each asked top reaches the window,
// as the manager decides it, `delay` ticks later.
class ManagedWindow : public bar::AutoHideWindow {
public:
  ManagedWindow(int top, std::function<int(int)> place, int delay = 0)
      : top_(top), place_(std::move(place)), delay_(delay) {}

  int ClientTop() const override { return top_; }
  int ClientHeight() const override { return 50; }
  int EdgeTop() const override { return 0; }
  void SetClientTop(int top) override {
    asks_.push_back(top);
    pending_.push_back({place_(top), delay_});
    Answer();
  }
  // As the window's place read back from the server tells it: the last
  // request has been answered, with another place.
  bool MoveHeld() const override {
    return pending_.empty() && !asks_.empty() && top_ != asks_.back();
  }
  void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }

  // Time passing between two ticks: answers that are due arrive.
  void Pass() {
    for (auto &answer : pending_)
      --answer.wait;
    Answer();
  }
  // The user moved the window.
  void Drag(int top) { top_ = top; }

  bool TimerEnabled() const { return timerEnabled_; }
  const std::vector<int> &Asks() const { return asks_; }

private:
  struct Pending {
    int top;
    int wait;
  };
  void Answer() {
    while (!pending_.empty() && pending_.front().wait <= 0) {
      top_ = pending_.front().top;
      pending_.pop_front();
    }
  }

  int top_;
  std::function<int(int)> place_;
  int delay_;
  std::deque<Pending> pending_;
  std::vector<int> asks_;
  bool timerEnabled_ = false;
};

void RunTicks(ManagedWindow &window, AutoHide &autoHide, int ticks) {
  for (int i = 0; i < ticks && window.TimerEnabled(); ++i) {
    autoHide.Tick();
    window.Pass();
  }
}

int Anywhere(int top) {
  return top;
}

TEST(AutoHide, ASlowWindowManagerStillGetsTheBarToRest) {
  for (const int delay : {1, 3, 40}) {
    SCOPED_TRACE(delay);
    ManagedWindow window(0, Anywhere, delay);
    AutoHide autoHide(window);
    autoHide.MouseLeave();
    RunTicks(window, autoHide, 23 * (delay + 1) + 10);
    EXPECT_EQ(window.ClientTop(), -46);
    EXPECT_EQ(window.Asks().size(), 23U) << "one request per step";
  }
}

struct RefusalCase {
  const char *what;
  int top;
  std::function<int(int)> place;
  int expectedTop;
  std::size_t expectedAsks;
};

TEST(AutoHide, TheBarTakesThePlaceTheWindowManagerGivesAndStopsAsking) {
  const RefusalCase cases[] = {
      {"stopped part-way up", 0, [](int top) { return top < -21 ? -21 : top; }, -21, 11},
      {"kept on screen", 0, [](int top) { return top < 0 ? 0 : top; }, 0, 1},
      {"pushed below the asked top", 0, [](int top) { return top + 4; }, 2, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ManagedWindow window(c.top, c.place);
    AutoHide autoHide(window);
    autoHide.MouseLeave();
    RunTicks(window, autoHide, 1000);
    EXPECT_EQ(window.ClientTop(), c.expectedTop);
    EXPECT_EQ(window.Asks().size(), c.expectedAsks);
    EXPECT_TRUE(window.TimerEnabled());
  }
}

TEST(AutoHide, AnEnterAsksAgainAfterARefusal) {
  ManagedWindow window(0, [](int top) { return top < -21 ? -21 : top; });
  AutoHide autoHide(window);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 1000);
  ASSERT_EQ(window.ClientTop(), -21);

  autoHide.MouseEnter();
  EXPECT_EQ(window.ClientTop(), 0);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 1000);
  EXPECT_EQ(window.ClientTop(), -21);
  EXPECT_EQ(window.Asks().size(), 23U);
}

TEST(AutoHide, ABarHeldBelowAPanelIsNotAskedAgainAndAgain) {
  // The window manager keeps windows below a 27-pixel panel.
  ManagedWindow window(30, [](int top) { return top < 27 ? 27 : top; });
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  EXPECT_EQ(window.ClientTop(), 27);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 1000);
  EXPECT_EQ(window.ClientTop(), 27);
  EXPECT_EQ(window.Asks(), std::vector<int>{0});
}

TEST(AutoHide, ABarDraggedAboveTheEdgeAfterDockingSlidesFromThere) {
  ManagedWindow window(0, Anywhere);
  AutoHide autoHide(window);
  autoHide.MouseEnter();
  window.Drag(-11);
  autoHide.MouseLeave();
  RunTicks(window, autoHide, 100);
  EXPECT_EQ(window.ClientTop(), -47);
}

// What happens to a bar between two ticks: the pointer crosses it, someone
// moves it, or only time passes.
struct Step {
  enum Kind { Leave, Enter, Drag, Wait } kind;
  int value; // Drag: the new top; Wait: how many tick intervals
};

struct Outcome {
  int top;
  std::vector<int> asks;
  int ticks;
};

// Runs `steps` on a managed bar. With `resting`, the timer stops once the
// bar is at rest and ticks again only after a move or a pointer crossing,
// as the bar's window does; without, it ticks at every interval.
Outcome Drive(const std::vector<Step> &steps, std::function<int(int)> place, int delay,
              bool resting) {
  ManagedWindow window(0, std::move(place), delay);
  AutoHide autoHide(window);
  bool atRest = false;
  int ticks = 0;
  for (const Step &step : steps) {
    switch (step.kind) {
    case Step::Leave:
      autoHide.MouseLeave();
      atRest = false;
      break;
    case Step::Enter:
      autoHide.MouseEnter();
      atRest = false;
      break;
    case Step::Drag:
      window.Drag(step.value);
      atRest = false;
      break;
    case Step::Wait:
      for (int i = 0; i < step.value; ++i) {
        if (window.TimerEnabled() && !atRest) {
          autoHide.Tick();
          ++ticks;
          atRest = resting && autoHide.AtRest();
        }
        const int before = window.ClientTop();
        window.Pass();
        if (window.ClientTop() != before)
          atRest = false;
      }
      break;
    }
  }
  return {window.ClientTop(), window.Asks(), ticks};
}

struct RestCase {
  const char *what;
  std::vector<Step> steps;
  std::function<int(int)> place;
  int delay;
  int mostTicksResting;
};

// A timer that rests at rest must leave the bar exactly where one ticking on
// would, through slides, drags, refusals and slow window managers.
TEST(AutoHide, ATimerRestingAtRestChangesNothing) {
  const auto stopsAt21 = [](int top) { return top < -21 ? -21 : top; };
  const RestCase cases[] = {
      {"docked, slides to rest", {{Step::Leave, 0}, {Step::Wait, 200}}, Anywhere, 0, 24},
      {"moved by someone while hidden",
       {{Step::Leave, 0}, {Step::Wait, 60}, {Step::Drag, -10}, {Step::Wait, 60}},
       Anywhere,
       0,
       24 + 2},
      {"dragged back onto the edge while below it",
       {{Step::Drag, 30}, {Step::Leave, 0}, {Step::Wait, 60}, {Step::Drag, 0}, {Step::Wait, 60}},
       Anywhere,
       0,
       1 + 24},
      {"a slow window manager", {{Step::Leave, 0}, {Step::Wait, 300}}, Anywhere, 3, 23 * 4 + 1},
      {"a window manager that stops the slide",
       {{Step::Leave, 0}, {Step::Wait, 100}, {Step::Drag, -30}, {Step::Wait, 100}},
       stopsAt21,
       0,
       13 + 1},
      {"back and away again",
       {{Step::Leave, 0},
        {Step::Wait, 10},
        {Step::Enter, 0},
        {Step::Wait, 10},
        {Step::Leave, 0},
        {Step::Wait, 100}},
       Anywhere,
       0,
       10 + 24},
      {"far above the edge",
       {{Step::Drag, -300}, {Step::Leave, 0}, {Step::Wait, 100}},
       Anywhere,
       0,
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome ticking = Drive(c.steps, c.place, c.delay, false);
    const Outcome resting = Drive(c.steps, c.place, c.delay, true);
    EXPECT_EQ(resting.top, ticking.top);
    EXPECT_EQ(resting.asks, ticking.asks);
    EXPECT_LE(resting.ticks, c.mostTicksResting);
  }
}

TEST(AutoHide, AtRestOnlyWhereATickChangesNothing) {
  const struct {
    const char *what;
    int top;
    bool atRest;
  } cases[] = {
      {"docked", 0, false},        {"sliding", -20, false},   {"last step", -45, false},
      {"rests at -46", -46, true}, {"far above", -300, true}, {"below the edge", 1, true},
      {"far below", 300, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window(c.top);
    AutoHide autoHide(window);
    autoHide.MouseLeave();
    EXPECT_EQ(autoHide.AtRest(), c.atRest);
  }
}

} // namespace

TEST(AutoHide, PutAwayDocksAndSlidesToRestFromAnywhere) {
  // Far below the edge, at the edge, already hidden: each ends at rest.
  for (const int top : {300, 49, 0, -20, -46}) {
    SCOPED_TRACE(top);
    FakeWindow window(top);
    AutoHide autoHide(window);
    autoHide.PutAway();
    EXPECT_EQ(window.ClientTop(), 0);
    EXPECT_TRUE(window.TimerEnabled());
    RunTicks(window, autoHide, 40);
    EXPECT_EQ(window.ClientTop(), -46);
    // The strip brings it back.
    autoHide.MouseEnter();
    EXPECT_EQ(window.ClientTop(), 0);
  }
}
