/*
 * Runs the real bar window, its menu and the message, icon and window calls beneath it. Two forms
 * created once are shared by the slots, so init puts the bar back on screen, resets its caption
 * and empties the call list before each one. Notification calls go to a recorder whose verdict a
 * slot can switch, and two slots put the real service back for their own scope. Posted messages
 * arrive only when the event loop runs, so slots wait for the menu or flush the posted events
 * before they look at the outcome.
 */
#include "about/Unit2.h"
#include "app/Unit1.h"
#include "bar/TrayConstants.h"
#include "bar/TrayIconData.h"
#include "platform/base/Messages.h"
#include "platform/tray/NotifyIcon.h"
#include "platform/user/Icons.h"
#include "platform/user/Windowing.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "ui_Unit1.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Holds its own copy of the record, so a later call can be compared with an earlier one.
struct NotifyCall {
  std::uint32_t message;
  tray::NotifyIconData record;
};

// Only cbSize is set; the window, icon and flags keep their defaults. 88 is the size that a filled
// record carries.
tray::NotifyIconData Record(std::uint32_t cbSize = 88) {
  tray::NotifyIconData record;
  record.cbSize = cbSize;
  return record;
}

QString Tray() {
  return QString::fromUtf16(u"显示主窗口");
}
QString OnScreen() {
  return QString::fromUtf16(u"最小化");
}

} // namespace

// The bar as the application's main form, with the notification area
// replaced by a recorder unless a test asks for the real one (which the
// offscreen platform does not have).
class TrayWindowTest : public QObject {
  Q_OBJECT

private:
  QList<NotifyCall> calls;
  // The recorder's answer to each call. A slot sets it to false to play a notification area that
  // refuses the icon; init sets it back.
  bool notificationAreaAccepts = true;
  // The callback uses the two members above through this. They are declared first, so they exist
  // before the override is installed and outlive it.
  const tray::OverrideNotifyIconService recorder{
      [this](std::uint32_t message, const tray::NotifyIconData &record) {
        calls.append({message, record});
        return notificationAreaAccepts;
      }};
  // The about window's logo files are not here; its reports of that stay
  // off the screen.
  const vcl::OverrideMessageBox quietBoxes{[](const vcl::MessageBoxShown &) {}};

  const Ui::TForm1 &ui() const { return Form1->Controls(); }
  QString N1() const { return ui().N1->text(); }

  void ClickMinimise() { QTest::mouseClick(ui().SkinButton2, Qt::LeftButton, {}, QPoint(7, 9)); }

private slots:
  // Runs once, before the other slots, and fills the Form1 and Form2 globals that they share.
  void initTestCase() {
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
  }

  void init() {
    calls.clear();
    notificationAreaAccepts = true;
    Form2->hide();
    // The caption is set by hand, not by toggling, so nothing is sent to the recorder. If a slot
    // left the bar in the tray, the next slot's first toggle would otherwise go the wrong way.
    Form1->Controls().N1->setText(OnScreen());
    // Slots with a refused icon can leave the window minimised, and show() alone does not clear
    // that state.
    Form1->setWindowState(Qt::WindowNoState);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

  // Slots that open the menu leave it open. The next one would then find it visible before its own
  // message had run.
  void cleanup() { ui().PopupMenu1->hide(); }

  void minimiseButtonPutsTheBarIntoTheTrayAndN1BringsItBack() {
    ClickMinimise();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].message, tray::NIM_ADD);
    // A copy, because the list grows when the icon is taken out and that record has to equal this
    // one in full.
    const tray::NotifyIconData added = calls[0].record;
    QCOMPARE(added.cbSize, 88U);
    QCOMPARE(WId{added.hWnd}, Form1->winId());
    QCOMPARE(added.uFlags, 7U);
    QCOMPARE(added.uCallbackMessage, 0x0464U);
    QCOMPARE(added.hIcon, vcl::Application->IconHandle());
    // A non-zero handle is not enough: it has to lead to an icon in the store.
    QVERIFY(!user::IconFromHandle(added.hIcon).isNull());
    QCOMPARE(added.Tip(), std::string("\xD1\xD2\xD6\xDB\xCB\xD1\xCB\xF7(\xBF\xC2\xD4\xAD"
                                      "\xD6\xC6\xD7\xF7)")); // 岩舟搜索(柯原制作)
    QVERIFY(!Form1->isVisible());
    QCOMPARE(N1(), Tray());

    ui().N1->trigger();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].message, tray::NIM_DELETE);
    QVERIFY(calls[1].record == added);
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form1->isMinimized());
    // Hiding, minimising and restoring must not move the window.
    QCOMPARE(Form1->pos(), QPoint(208, 99));
    QCOMPARE(N1(), OnScreen());
  }

  void minimiseButtonAndN1RunTheSameToggle() {
    // N1 on screen minimises, the button in the tray restores: the caption
    // alone decides.
    ui().N1->trigger();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].message, tray::NIM_ADD);
    QCOMPARE(N1(), Tray());
    // The button's window is hidden by now; QTest sends the click straight to the widget, so it
    // still arrives.
    ClickMinimise();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].message, tray::NIM_DELETE);
    QCOMPARE(N1(), OnScreen());
    QVERIFY(Form1->isVisible());
  }

  // A second start, or a key bound to the program, calls the bar up for
  // typing, wherever the focus was left: the window's focus is in the query
  // box as it is activated.
  void broughtBackFromTheTrayTheBarHasTheFocusInTheQueryBox() {
    // Takes the focus out of the query box first, or the last check would hold without BringBack
    // doing anything.
    ui().ComboBox1->setFocus(Qt::MouseFocusReason);
    QCOMPARE(Form1->focusWidget(), ui().ComboBox1);
    ClickMinimise();
    QVERIFY(!Form1->isVisible());
    Form1->BringBack();
    QVERIFY(Form1->isVisible());
    QCOMPARE(N1(), OnScreen());
    // Asks for the form's own focus widget, not the application's, so the answer does not depend
    // on the window being active.
    QCOMPARE(Form1->focusWidget(), ui().Edit1);
  }

  void refusedIconLeavesTheBarMinimisedWithItsTaskbarEntry() {
    notificationAreaAccepts = false;
    ClickMinimise();
    QCOMPARE(calls.size(), 1);
    // Qt counts a minimised window as visible, so it takes both checks to tell a taskbar entry
    // from a hidden window.
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->isMinimized());
    QCOMPARE(N1(), OnScreen());
  }

  void withoutANotificationAreaTheRealServiceRefusesAndTheBarStaysReachable() {
    // An empty function puts the real service in the recorder's place for this scope. Its calls
    // are not recorded, so the outcome is read from the window.
    const tray::OverrideNotifyIconService realNotificationArea({});
    // The rest of the slot depends on this: with a real notification area the icon could be
    // accepted and the bar would be hidden.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    ClickMinimise();
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->isMinimized());
    QCOMPARE(N1(), OnScreen());
    vcl::Application->Restore();
    QVERIFY(!Form1->isMinimized());
  }

  void rightPressOnTheIconOpensTheMenuAtThePointer() {
    ClickMinimise();
    // The message below carries no point, so the menu has to open where the pointer is.
    QCursor::setPos(300, 200);
    QVERIFY(user::PostMessage(Form1->winId(), bar::WM_TRAYNOTIFY, 0, user::WM_RBUTTONDOWN));
    QVERIFY(!ui().PopupMenu1->isVisible()); // posted: it runs from the message loop
    QTRY_VERIFY(ui().PopupMenu1->isVisible());
    QCOMPARE(ui().PopupMenu1->geometry().topLeft(), QPoint(300, 200));
    QCOMPARE(ui().PopupMenu1->actions().size(), 3);
    QCOMPARE(ui().PopupMenu1->actions()[0]->text(), Tray());
    QCOMPARE(ui().PopupMenu1->actions()[1]->text(), QString::fromUtf16(u"关于岩舟"));
    QCOMPARE(ui().PopupMenu1->actions()[2]->text(), QString::fromUtf16(u"退出程序"));
    QVERIFY(!Form1->isVisible());
  }

  void rightPressWithThePointTheAreaGaveOpensTheMenuThere_data() {
    // The point, from the screen's top left or from its bottom right.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("fromBottomRight");
    QTest::newRow("where the menu fits") << QPoint(40, 60) << false;
    QTest::newRow("by the screen's corner") << QPoint(-2, -2) << true;
  }

  void rightPressWithThePointTheAreaGaveOpensTheMenuThere() {
    QFETCH(QPoint, offset);
    QFETCH(bool, fromBottomRight);
    const QRect screen = Form1->screen()->geometry();
    // QRect::bottomRight is the last pixel inside. On a screen of 800 by 600 at the origin it is
    // (799, 599), and the offset of -2 asks for (797, 597), where a menu opened to the right and
    // down would run off the screen.
    const QPoint asked = (fromBottomRight ? screen.bottomRight() : screen.topLeft()) + offset;
    ClickMinimise();
    // The pointer is kept away from the asked point, so a menu that followed the pointer would
    // fail the last check.
    QCursor::setPos(screen.center());
    QVERIFY(user::PostMessage(Form1->winId(), bar::WM_TRAYNOTIFY, 0, user::WM_RBUTTONDOWN, asked));
    QTRY_VERIFY(ui().PopupMenu1->isVisible());
    const QRect menu = ui().PopupMenu1->geometry();
    QVERIFY(screen.contains(menu));
    // By the corner the exact place depends on the menu's size, so the point only has to lie
    // within two pixels of the menu's edges.
    if (fromBottomRight)
      QVERIFY(
          menu.adjusted(-2, -2, 2, 2).contains(asked)); // moved onto the screen, beside the point
    else
      QCOMPARE(menu.topLeft(), asked);
    QVERIFY(!menu.contains(QCursor::pos()));
  }

  void everyOtherMouseEventOverTheIconIsIgnored_data() {
    QTest::addColumn<std::uint32_t>("event");
    QTest::newRow("left press") << user::WM_LBUTTONDOWN;
    QTest::newRow("left release") << user::WM_LBUTTONUP;
    QTest::newRow("left double click") << user::WM_LBUTTONDBLCLK;
    QTest::newRow("right release") << user::WM_RBUTTONUP;
    QTest::newRow("middle press") << user::WM_MBUTTONDOWN;
    QTest::newRow("move") << user::WM_MOUSEMOVE;
  }

  void everyOtherMouseEventOverTheIconIsIgnored() {
    QFETCH(std::uint32_t, event);
    ClickMinimise();
    QVERIFY(user::PostMessage(Form1->winId(), bar::WM_TRAYNOTIFY, 0, event));
    // A right press posted after it is handled after it: once the menu is
    // up, the event before it has had its turn.
    QVERIFY(user::PostMessage(Form1->winId(), bar::WM_TRAYNOTIFY, 0, user::WM_RBUTTONDOWN));
    QTRY_VERIFY(ui().PopupMenu1->isVisible());
    QVERIFY(!Form1->isVisible());
    QCOMPARE(N1(), Tray());
    // The only call is the one that added the icon, so the ignored event did not start the way
    // back.
    QCOMPARE(calls.size(), 1);
  }

  void aboutItemShowsTheAboutWindowAndTheBarStaysInTheTray() {
    ClickMinimise();
    ui().N2->trigger();
    QVERIFY(Form2->isVisible());
    QVERIFY(!Form2->isModal());
    QVERIFY(!Form1->isVisible());
    QCOMPARE(N1(), Tray());
    QCOMPARE(calls.size(), 1); // the icon stays
  }

  void quitItemClosesTheBar() {
    ClickMinimise();
    // The bar is hidden at this point, so the signal has to come even though no window on screen
    // closes.
    QSignalSpy closed(Form1, &vcl::TForm::Closed);
    ui().N4->trigger();
    QCOMPARE(closed.count(), 1);
  }

  void destroyingTheBarInTheTrayTakesTheIconOut() {
    // A second form, so that the shared Form1 lives on for the other slots. Its caption is set by
    // hand to look as if it were in the tray; no icon was added for it.
    auto *other = new TForm1();
    other->Controls().N1->setText(Tray());
    delete other;
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].message, tray::NIM_DELETE);
    QVERIFY(calls[0].record == bar::TrayIconData);

    // A new form starts with the on-screen caption, so its destructor sends nothing and the count
    // stays at one.
    other = new TForm1();
    delete other;
    QCOMPARE(calls.size(), 1); // not in the tray: nothing to take out
  }

  void notificationAreaRefusesMalformedRecordsAndUnknownIcons() {
    const tray::OverrideNotifyIconService realNotificationArea({});
    const tray::NotifyIconData good = Record();
    // Zero, one byte either side of 88, and a much larger size: the size has to match exactly for
    // adding and for deleting.
    const tray::NotifyIconData cases[] = {Record(0), Record(87), Record(89), Record(504)};
    for (const tray::NotifyIconData &record : cases) {
      QVERIFY(!tray::Shell_NotifyIconA(tray::NIM_ADD, record));
      QVERIFY(!tray::Shell_NotifyIconA(tray::NIM_DELETE, record));
    }
    QVERIFY(!tray::Shell_NotifyIconA(1, good));                // NIM_MODIFY is not offered
    QVERIFY(!tray::Shell_NotifyIconA(tray::NIM_DELETE, good)); // never added
    QVERIFY(!tray::Shell_NotifyIconA(tray::NIM_ADD, good));    // no icon, no tray here
  }

  void messagesReachOnlyTheirWindowsHandler() {
    QWidget window;
    QWidget other;
    QList<std::intptr_t> atWindow;
    QList<std::intptr_t> atOther;
    user::SetMessageHandler(&window, 0x0500,
                            [&](const user::TMessage &message) { atWindow << message.LParam; });
    user::SetMessageHandler(&other, 0x0501,
                            [&](const user::TMessage &message) { atOther << message.LParam; });
    // The result tells whether the handle names a window, not whether anything handles the
    // message: the next two posts succeed and are dropped, while handle 0 and an unknown handle
    // give false.
    QVERIFY(user::PostMessage(window.winId(), 0x0500, 0, 42));
    QVERIFY(user::PostMessage(window.winId(), 0x0501, 0, 43)); // no handler there: dropped
    QVERIFY(user::PostMessage(other.winId(), 0x0500, 0, 44));  // nor here
    QVERIFY(atWindow.isEmpty()); // posted: it runs from the message loop
    QCoreApplication::sendPostedEvents();
    QCOMPARE(atWindow, QList<std::intptr_t>{42});
    QVERIFY(atOther.isEmpty());

    QVERIFY(!user::PostMessage(0, 0x0500, 0, 0));
    QVERIFY(!user::PostMessage(window.winId() + 0x10000, 0x0500, 0, 0));

    // A window destroyed with messages pending takes them with it.
    auto *doomed = new QWidget();
    int doomedDelivered = 0;
    user::SetMessageHandler(doomed, 0x0500, [&](const user::TMessage &) { ++doomedDelivered; });
    QVERIFY(user::PostMessage(doomed->winId(), 0x0500, 0, 0));
    // Qt removes the events posted to an object when the object is destroyed, so the handler must
    // not run afterwards.
    delete doomed;
    QCoreApplication::sendPostedEvents();
    QCOMPARE(doomedDelivered, 0);
  }

  void aHandlerReadsThePointItsMessageWasPostedWith() {
    QWidget window;
    QList<QPoint> seen;
    // Message 1 notes (-5, 600), then posts message 2 and runs it from inside, which notes (7, 8).
    // Back in the outer handler the point has to be (-5, 600) again. Only message 1 posts another,
    // so the nesting ends there.
    user::SetMessageHandler(&window, 0x0500, [&](const user::TMessage &message) {
      seen << user::GetMessagePos();
      if (message.LParam == 1) {
        // A handler that runs the message loop: the one inside has its own.
        QVERIFY(user::PostMessage(window.winId(), 0x0500, 0, 2, QPoint(7, 8)));
        QCoreApplication::sendPostedEvents();
        seen << user::GetMessagePos();
      }
    });
    // The pointer is at neither posted point, so a fallback to it shows in the list.
    QCursor::setPos(30, 40);
    QVERIFY(user::PostMessage(window.winId(), 0x0500, 0, 1, QPoint(-5, 600)));
    QCoreApplication::sendPostedEvents();
    QVERIFY(user::PostMessage(window.winId(), 0x0500, 0, 3)); // none: the pointer
    QCoreApplication::sendPostedEvents();
    QCOMPARE(seen, (QList<QPoint>{{-5, 600}, {7, 8}, {-5, 600}, QCursor::pos()}));
    // Outside a handler, the pointer.
    QCOMPARE(user::GetMessagePos(), QCursor::pos());
  }

  void showWindowHidesAndShowsByHandle() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The result is whether the window was visible before the call: true when hiding it, false
    // when showing it again.
    QVERIFY(user::ShowWindow(window.winId(), user::SW_HIDE));
    QVERIFY(!window.isVisible());
    QVERIFY(!user::ShowWindow(window.winId(), user::SW_SHOW));
    QVERIFY(window.isVisible());
    QVERIFY(!user::ShowWindow(0, user::SW_SHOW));
    // A show command that is not supported throws and leaves the window as it was, whereas a null
    // handle only gives false.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, user::ShowWindow(window.winId(), 3));
    QVERIFY(window.isVisible());
  }

  // The icon shows the PNGs the desktop installs, in the sizes up to 64.
  void programIconShowsThePixelsOfItsPngs() {
    const QIcon icon = qApp->windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    for (const int size : {16, 32, 48, 64}) {
      // Both pictures are brought to one format, so that the comparison is about pixels and not
      // about how they are stored.
      const QImage expected = QImage(QStringLiteral(":/icons/yanzhou-search-%1.png").arg(size))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const QImage shown = icon.pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QVERIFY2(!expected.isNull(), qPrintable(QString::number(size)));
      QCOMPARE(shown, expected);
    }
  }

  void iconStoreHandsOutHandlesFromOne() {
    // Asking twice gives the same handle, so the program's icon is stored once. Handle 0 stands
    // for no icon.
    QCOMPARE(vcl::Application->IconHandle(), 1U); // the program's icon came first
    QCOMPARE(vcl::Application->IconHandle(), 1U);
    const user::HICON next = user::AddIcon(QIcon(QStringLiteral(":/icons/yanzhou-search-16.png")));
    QVERIFY(next > 1U);
    QVERIFY(!user::IconFromHandle(next).isNull());
    QVERIFY(user::IconFromHandle(0).isNull());
    // The handle after the newest has not been given out yet, so it leads to nothing.
    QVERIFY(user::IconFromHandle(next + 1).isNull());
  }
};

// The application is built and initialised before the test object and, as locals go in reverse
// order, outlives it. The widgets and vcl::Application need it throughout.
int main(int argc, char **argv) {
  vcl::TApplication application(argc, argv);
  application.Initialize();
  TrayWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "TrayWindowTest.moc"
