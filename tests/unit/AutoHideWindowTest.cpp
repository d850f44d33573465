// The bar window's auto-hide wiring: the pointer's enter and leave, Timer1's
// ticks and the engine box's list, driven through the window itself.
#include "platform/vcl/ComboBox.h"
#include "tests/unit/BarWindowFixture.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Events are sent straight to the form and the timer's signal is emitted by hand, so most tests
// count ticks instead of waiting. No event loop runs between Leave() and the checks after Tick(),
// which is why exact positions can be expected. The tests that use QTRY macros do run the loop.
class AutoHideWindowTest : public QObject, private BarWindowFixture {
  Q_OBJECT

private:
  vcl::TTimer &timer() const { return *ui().Timer1; }

  void Enter() {
    const QPointF inside(20, 20);
    QEnterEvent event(inside, inside, form->mapToGlobal(inside));
    QApplication::sendEvent(form.get(), &event);
  }

  void Leave() {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(form.get(), &event);
  }

  // Ticks as the timer would: only while it runs.
  void Tick(int ticks = 1) {
    // The timer is asked before each tick, so a handler that turns it off ends the loop early, and
    // Tick() after Enter() does nothing at all.
    for (int i = 0; i < ticks && timer().Enabled(); ++i)
      emit timer().timeout();
  }

  void PlaceAt(int top) {
    form->SetClientTop(top);
    // Makes sure the window took the position, since the later expected values are counted from
    // it.
    QCOMPARE(form->ClientTop(), top);
  }

  void PointerOver(bool overBar) {
    // Enter() and Leave() only send events and leave the cursor where it is. Tests in which the
    // bar decides by the pointer's real position must move it with this first.
    QCursor::setPos(overBar ? form->frameGeometry().center()
                            : form->frameGeometry().bottomRight() + QPoint(100, 100));
  }

private slots:
  void init() { QVERIFY(ShowNewBar()); }

  void cleanup() { CloseBar(); }

  void timerIsDeclaredOffAtFiftyMilliseconds() {
    QVERIFY(!timer().Enabled());
    QCOMPARE(timer().Interval(), 50);
    // Other tests build on this height: at rest the top is at -46, so four of the fifty rows stay
    // in view.
    QCOMPARE(form->ClientHeight(), 50);
  }

  void leaveStartsTheTimerAndItsTicksSlideADockedBarToRest() {
    PlaceAt(0);
    Leave();
    QVERIFY(timer().Enabled());
    Tick();
    QCOMPARE(form->ClientTop(), -2);
    // With the first tick this makes 23 ticks of two pixels each, which is exactly 46.
    Tick(22);
    QCOMPARE(form->ClientTop(), -46);
    // Further ticks must not push the bar past its resting place.
    Tick(5);
    QCOMPARE(form->ClientTop(), -46);
    QVERIFY(timer().Enabled());
  }

  void theRunningTimerSlidesTheBarByItself() {
    PlaceAt(0);
    Leave();
    // The real timer needs 23 ticks of 50 ms, a little over a second; the ten seconds only leave
    // room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(form->ClientTop(), -46, 10000);
  }

  // A bar at rest keeps Timer1 on but holds no timer in the event loop, until
  // a move, a change of the screens or a leave brings the ticks back.
  void aBarAtRestWakesNoOneUntilSomethingChanges() {
    // Enabled() tells what the bar's timer claims; this asks the event loop whether a timer is
    // really registered for it. The two differ once the bar is at rest.
    const auto ticking = [this] {
      return !QAbstractEventDispatcher::instance()->registeredTimers(&timer()).isEmpty();
    };
    PlaceAt(0);
    Leave();
    // One step short of rest, so the timer must still be registered.
    Tick(22);
    QCOMPARE(form->ClientTop(), -44);
    QVERIFY(ticking());
    // The first tick reaches -46 and the second finds nothing left to move.
    Tick(2);
    QCOMPARE(form->ClientTop(), -46);
    QVERIFY(timer().Enabled());
    QVERIFY(!ticking());

    form->move(form->x(), -20); // moved by someone else
    QTRY_VERIFY(ticking());
    Enter();
    QVERIFY(!ticking());
    Leave();
    QVERIFY(ticking());
    // Enter() docked the bar at 0 again, so 23 ticks bring it to -46 and the 24th, at rest, lets
    // the event loop's timer go.
    Tick(24);
    QCOMPARE(form->ClientTop(), -46);
    QVERIFY(!ticking());

    QScreen *screen = form->screen();
    // The signal is sent with the geometry unchanged, so the bar stays where it is and a single
    // tick is enough to fall silent again.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QVERIFY(ticking());
    Tick();
    QVERIFY(!ticking());
    Leave();
    QVERIFY(ticking());
    Enter();
    QVERIFY(!timer().Enabled());
    QVERIFY(!ticking());
  }

  void enterStopsTheTimerAndDocksAtOnce() {
    PlaceAt(0);
    Leave();
    Tick(10);
    QCOMPARE(form->ClientTop(), -20);
    Enter();
    QVERIFY(!timer().Enabled());
    QCOMPARE(form->ClientTop(), 0);
  }

  void enterDocksABarLessThanFiftyBelowTheEdge() {
    // The limit lies between 49 and 50: a top of 49 goes to 0, while 50 stays as it is.
    const struct {
      int top;
      int docked;
    } cases[] = {{30, 0}, {49, 0}, {50, 50}, {99, 99}};
    for (const auto &c : cases) {
      PlaceAt(c.top);
      Leave();
      // Thirty ticks would be more than enough to hide a docked bar, but one below the edge must
      // not move.
      Tick(30);
      QCOMPARE(form->ClientTop(), c.top);
      Enter();
      QCOMPARE(form->ClientTop(), c.docked);
    }
  }

  void leaveThenEnterLeavesTheTimerOff() {
    PlaceAt(0);
    Leave();
    Enter();
    QVERIFY(!timer().Enabled());
    Tick(5);
    QCOMPARE(form->ClientTop(), 0);
  }

  void openEngineListKeepsADockedBarAndWherePointerIsDecidesOnClose() {
    auto *engines = ui().ComboBox1;
    // The second round cannot rely on the first, so each docks the bar and stops the timer anew.
    for (const bool overBar : {true, false}) {
      PlaceAt(0);
      Enter();
      engines->showPopup();
      QTRY_VERIFY(engines->view()->window()->isVisible());
      // Opening the list makes the toolkit report a leave.
      Leave();
      QVERIFY(!timer().Enabled());
      Tick(5);
      QCOMPARE(form->ClientTop(), 0);

      // The pointer has to be in place before the list closes, because closing is the moment of
      // decision.
      PointerOver(overBar);
      engines->hidePopup();
      QTRY_VERIFY(!engines->view()->window()->isVisible());
      QCOMPARE(timer().Enabled(), !overBar);
      // Over the bar the timer is off and this does nothing; otherwise 23 ticks of two pixels give
      // -46.
      Tick(23);
      QCOMPARE(form->ClientTop(), overBar ? 0 : -46);
    }
  }

  void composingInTheQueryBoxKeepsADockedBarUntilTheCommit() {
    for (const bool overBar : {true, false}) {
      PlaceAt(0);
      Enter();
      // Text in composition without a commit string: the box is in the middle of an input, though
      // its text is not yet changed.
      QInputMethodEvent composing(QStringLiteral("tian qi"), {});
      QApplication::sendEvent(ui().Edit1, &composing);
      // The pointer goes to the input method's candidates, off the bar.
      Leave();
      QVERIFY(!timer().Enabled());
      Tick(5);
      QCOMPARE(form->ClientTop(), 0);

      PointerOver(overBar);
      QInputMethodEvent commit;
      commit.setCommitString(QStringLiteral("天气"));
      QApplication::sendEvent(ui().Edit1, &commit);
      QCOMPARE(ui().Edit1->text(), QStringLiteral("天气"));
      QCOMPARE(timer().Enabled(), !overBar);
      Tick(23);
      QCOMPARE(form->ClientTop(), overBar ? 0 : -46);
      // Left in place, the text would be joined by the next round's commit and the comparison of
      // the whole text would fail.
      ui().Edit1->clear();
    }
  }

  void theQueryBoxMenuKeepsADockedBar() {
    PlaceAt(0);
    Enter();
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5),
                            ui().Edit1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(ui().Edit1, &press);
    // Looked up only after the event has been sent, since that event is what brings the menu up.
    QMenu *menu = ui().Edit1->findChild<QMenu *>();
    QVERIFY(menu != nullptr);
    QTRY_VERIFY(menu->isVisible());
    Leave();
    QVERIFY(!timer().Enabled());

    PointerOver(false);
    menu->close();
    QTRY_VERIFY(timer().Enabled());
    Tick(23);
    QCOMPARE(form->ClientTop(), -46);
  }

  void windowClosesWithItsEngineListOpen() {
    ui().ComboBox1->showPopup();
    QTRY_VERIFY(ui().ComboBox1->view()->window()->isVisible());
    // Nothing is compared afterwards: the test is that destruction runs through with the list
    // still open. CloseBar() in cleanup() then resets an empty pointer, which does nothing.
    form.reset();
  }

  void engineBoxSaysWhenItsListOpensAndCloses() {
    auto *engines = ui().ComboBox1;
    QSignalSpy dropped(engines, &vcl::TComboBox::DropDown);
    QSignalSpy closed(engines, &vcl::TComboBox::CloseUp);
    engines->showPopup();
    QCOMPARE(dropped.count(), 1);
    QVERIFY(engines->IsDroppedDown());
    QCOMPARE(closed.count(), 0);
    // Closed by something other than hidePopup(), as a click elsewhere does.
    engines->view()->window()->hide();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!engines->IsDroppedDown());
    // Closing a list that is already closed must not report a second CloseUp.
    engines->hidePopup();
    QCOMPARE(closed.count(), 1);
  }

  void emptyComboBoxOpensAndClosesAtOnce() {
    vcl::TComboBox box;
    box.show();
    QSignalSpy dropped(&box, &vcl::TComboBox::DropDown);
    QSignalSpy closed(&box, &vcl::TComboBox::CloseUp);
    box.showPopup();
    QCOMPARE(dropped.count(), 1);
    // Both signals come within the one showPopup() call, so whoever pauses something on DropDown
    // also gets the matching CloseUp when there is nothing to list.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!box.IsDroppedDown());
  }
};

QTEST_MAIN(AutoHideWindowTest)
#include "AutoHideWindowTest.moc"
