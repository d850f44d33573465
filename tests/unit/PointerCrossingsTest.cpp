/*
 * Feeds hand-made X events to PointerCrossings and checks what it concludes about the pointer.
 * Small builder functions describe enters, leaves, motions and maps, and Send turns them into xcb
 * structures and passes them to the native event filter, so no real pointer has to move. One table
 * tests enters that come without the pointer, and when the pointer is taken to have arrived after
 * all. Another tests when a window manager's move loop is over, and the last test sends events of
 * a different window.
 */
#include "platform/x11/PointerCrossings.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// What the X server tells the window, as the window's crossings see it.
struct Event {
  enum Kind { Enter, Leave, Motion, Map } kind;
  std::int16_t x = 0;
  std::int16_t y = 0;
};

constexpr Event Enter(std::int16_t x, std::int16_t y) {
  return {Event::Enter, x, y};
}
constexpr Event Leave(std::int16_t x, std::int16_t y) {
  return {Event::Leave, x, y};
}
constexpr Event Motion(std::int16_t x, std::int16_t y) {
  return {Event::Motion, x, y};
}
constexpr Event Map{Event::Map};

// Builds the event in a zeroed structure and sets the fields these tests care about. The filter
// gets a pointer to a generic event, as Qt would pass it, so response_type must be set for it to
// tell the kinds apart.
void Send(x11::PointerCrossings &crossings, std::uint32_t window, const Event &event) {
  switch (event.kind) {
  case Event::Enter:
  case Event::Leave: {
    xcb_enter_notify_event_t crossing{};
    crossing.response_type = event.kind == Event::Enter ? XCB_ENTER_NOTIFY : XCB_LEAVE_NOTIFY;
    crossing.event = window;
    crossing.mode = XCB_NOTIFY_MODE_NORMAL;
    crossing.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    // Positions are given in root coordinates, so they compare equal across a hide and a show even
    // if the window has moved.
    crossing.root_x = event.x;
    crossing.root_y = event.y;
    crossings.nativeEventFilter("xcb_generic_event_t", &crossing, nullptr);
    return;
  }
  case Event::Motion: {
    xcb_motion_notify_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    motion.event = window;
    motion.root_x = event.x;
    motion.root_y = event.y;
    crossings.nativeEventFilter("xcb_generic_event_t", &motion, nullptr);
    return;
  }
  case Event::Map: {
    xcb_map_notify_event_t map{};
    map.response_type = XCB_MAP_NOTIFY;
    map.event = window;
    map.window = window;
    crossings.nativeEventFilter("xcb_generic_event_t", &map, nullptr);
    return;
  }
  }
}

} // namespace

class PointerCrossingsTest : public QObject {
  Q_OBJECT

private slots:
  // The bar goes into the tray from under the pointer (its minimise button,
  // at 535,35) and is shown again by a second start. Xwayland still has the
  // pointer there, wherever the user moved it since over the compositor's
  // own windows, and tells the bar it entered.
  void enterWithoutPointer_data() {
    QTest::addColumn<std::vector<Event>>("events");
    QTest::addColumn<bool>("withoutPointer");
    QTest::addColumn<int>("arrivals");
    // The common start of most rows: the pointer is last known at this point when the window goes
    // away.
    const Event away = Leave(535, 35);
    QTest::newRow("shown again under where it was left")
        << std::vector{away, Map, Enter(535, 35)} << true << 0;
    QTest::newRow("the core and XInput enters of one crossing")
        << std::vector{away, Map, Enter(535, 35), Enter(535, 35)} << true << 0;
    QTest::newRow("no motion where it stands still")
        << std::vector{away, Map, Enter(535, 35), Motion(535, 35)} << true << 0;
    // A motion to a different point proves that the pointer is really there, so the doubt ends and
    // the arrival is told.
    QTest::newRow("then the pointer comes over it")
        << std::vector{away, Map, Enter(535, 35), Motion(428, 10)} << false << 1;
    // The second motion is ordinary movement, so the count stays at 1.
    QTest::newRow("and moves on over it, once")
        << std::vector{away, Map, Enter(535, 35), Motion(428, 10), Motion(430, 12)} << false << 1;
    // The leave withdraws the doubtful enter, so the later motion has no arrival left to tell.
    QTest::newRow("a leave first")
        << std::vector{away, Map, Enter(535, 35), Leave(535, 35), Motion(428, 10)} << false << 0;
    // The enter is at a point other than the one left, so the pointer must have moved there.
    QTest::newRow("shown again where the pointer is now")
        << std::vector{away, Map, Enter(428, 10)} << false << 0;
    // Without a map in between, an enter at the old point is an ordinary return of the pointer.
    QTest::newRow("back to the same point, not shown again")
        << std::vector{away, Enter(535, 35)} << false << 0;
    // The motion after the map has already shown a live pointer, so the enter is believed although
    // its point matches the old one.
    QTest::newRow("moved over since it was shown")
        << std::vector{away, Map, Motion(428, 10), Enter(535, 35)} << false << 0;
    // There is no earlier leave for the enter to match.
    QTest::newRow("shown for the first time") << std::vector{Map, Enter(535, 35)} << false << 0;
    QTest::newRow("an ordinary enter after an ordinary leave")
        << std::vector{Enter(300, 20), Leave(300, 60), Enter(320, 49)} << false << 0;
  }

  void enterWithoutPointer() {
    QFETCH(std::vector<Event>, events);
    QFETCH(bool, withoutPointer);
    QFETCH(int, arrivals);
    QWidget window;
    // winId() makes Qt create the native window, and the events must carry this id to count as the
    // window's own.
    const auto id = static_cast<std::uint32_t>(window.winId());
    x11::PointerCrossings crossings(window);
    int arrived = 0;
    // Set before the events are sent, so that an arrival during the sequence is counted.
    crossings.OnPointerArrived([&arrived] { ++arrived; });
    for (const Event &event : events)
      Send(crossings, id, event);
    QCOMPARE(crossings.EnterWithoutPointer(), withoutPointer);
    QCOMPARE(arrived, arrivals);
  }

  // A move loop takes the pointer with the button held; it is over when a
  // crossing of the window ends the grab, or, let go off the window (over
  // fvwm's frame border), when the root hears the grab end.
  void moveLoopEndsWithItsGrab_data() {
    QTest::addColumn<std::uint8_t>("endMode");
    QTest::addColumn<bool>("stillInLoop");
    QTest::newRow("ungrab told to the root") << std::uint8_t{XCB_NOTIFY_MODE_UNGRAB} << false;
    QTest::newRow("the pointer crossing the root") << std::uint8_t{XCB_NOTIFY_MODE_NORMAL} << true;
  }

  void moveLoopEndsWithItsGrab() {
    QFETCH(std::uint8_t, endMode);
    QFETCH(bool, stillInLoop);
    QWidget window;
    const auto id = static_cast<std::uint32_t>(window.winId());
    x11::PointerCrossings crossings(window);
    // The press has to come first: the leave below is meant to be read as a grab taken while the
    // button is down.
    crossings.Pressed();
    xcb_leave_notify_event_t taken{};
    taken.response_type = XCB_LEAVE_NOTIFY;
    taken.event = id;
    taken.mode = XCB_NOTIFY_MODE_NORMAL;
    taken.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    // The leave still reports the first button as held, which tells a move loop from a pointer
    // that simply moved off.
    taken.state = XCB_BUTTON_MASK_1;
    crossings.nativeEventFilter("xcb_generic_event_t", &taken, nullptr);
    QVERIFY(crossings.MoveLoopTookPointer());
    xcb_leave_notify_event_t ended{};
    ended.response_type = XCB_LEAVE_NOTIFY;
    // An id different from the window's own is enough to stand for the root here.
    ended.event = id + 1; // the root
    ended.mode = endMode;
    ended.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    crossings.nativeEventFilter("xcb_generic_event_t", &ended, nullptr);
    // An ungrab seen by the root ends the loop, while a normal crossing of the root says nothing
    // about the grab and leaves it running.
    QCOMPARE(crossings.MoveLoopTookPointer(), stillInLoop);
  }

  // Another window's crossings and motions say nothing of this one.
  void otherWindows() {
    QWidget window;
    const auto id = static_cast<std::uint32_t>(window.winId());
    x11::PointerCrossings crossings(window);
    int arrived = 0;
    crossings.OnPointerArrived([&arrived] { ++arrived; });
    // Leaves the window in the doubtful state, in which a motion or a leave of its own would
    // change the result.
    for (const Event &event : {Leave(535, 35), Map, Enter(535, 35)})
      Send(crossings, id, event);
    // From this window the motion would tell an arrival and the leave would end the doubt, so
    // either one leaking through makes a check below fail.
    Send(crossings, id + 1, Motion(428, 10));
    Send(crossings, id + 1, Leave(428, 10));
    QVERIFY(crossings.EnterWithoutPointer());
    QCOMPARE(arrived, 0);
  }
};

QTEST_MAIN(PointerCrossingsTest)
#include "PointerCrossingsTest.moc"
