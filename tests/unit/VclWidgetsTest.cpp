/*
 * Exercises the image, label, form and timer classes through what can be observed from outside:
 * rendered pixels, geometry, paint events and the timers registered with the event loop. Small
 * pictures with known pixels and a form that takes its settings as properties stand in for real
 * resources. Window moves and repaints take effect through the event loop, so the form tests wait
 * for each step to show before they check what must not have happened.
 */
#include "platform/base/Exceptions.h"
#include "platform/base/Handlers.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Red and green on top, blue and yellow below: each corner has its own colour, so a flipped or
// shifted picture shows.
QImage FourColours() {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 0));
  return picture;
}

// The intervals of the timers the event loop holds for `object`.
QList<int> RunningIntervals(QObject &object) {
  QList<int> intervals;
  for (const QAbstractEventDispatcher::TimerInfo &timer :
       QAbstractEventDispatcher::instance()->registeredTimers(&object))
    intervals.append(timer.interval);
  return intervals;
}

QImage OnePixel(QRgb colour) {
  QImage picture(1, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, colour);
  return picture;
}

// Counts its paint events.
class PaintCounter : public QWidget {
public:
  using QWidget::QWidget;
  // Tests set this back to zero once the window has settled, because showing and moving it paint
  // as well.
  int paints = 0;

protected:
  void paintEvent(QPaintEvent * /*event*/) override { ++paints; }
};

// A form whose declared settings are given as dynamic properties.
class DeclaredForm : public vcl::TForm {
public:
  // A null argument leaves the property unset, so the form falls back to its default. The size and
  // the properties have to be in place before Load, which applies them.
  DeclaredForm(const char *borderStyle, const char *color) {
    resize(120, 80);
    if (borderStyle != nullptr)
      setProperty("BorderStyle", QString::fromLatin1(borderStyle));
    if (color != nullptr)
      setProperty("Color", QString::fromLatin1(color));
    setProperty("Left", 30);
    setProperty("Top", 40);
    Load();
  }
};

} // namespace

class VclWidgetsTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    // Registered again before each slot. The reader never opens a file: names that begin with
    // "bad" throw and the others give one known pixel.
    vcl::TImage::RegisterFileFormat(QStringLiteral("tst"), [](const QString &fileName) {
      if (fileName.startsWith(QStringLiteral("bad")))
        throw vcl::EInvalidGraphic("Test picture is not valid");
      return OnePixel(qRgb(10, 20, 30));
    });
  }

  void readerIsChosenByTheExtensionInAnyLetterCase() {
    // The middle name has a dot in its directory as well, so only the part after the last dot of
    // the path may count.
    for (const QString &name :
         {QStringLiteral("a.tst"), QStringLiteral("dir.x/A.TST"), QStringLiteral("/abs/b.Tst")})
      QCOMPARE(vcl::TImage::ReadPictureFile(name).pixel(0, 0), qRgb(10, 20, 30));
  }

  void unknownExtensionsAreRefused() {
    // The message shows the last extension with its dot, so "logo1.tst.gz" reports .gz. A name
    // without a dot reports a bare dot, even when the whole name is "tst".
    const struct {
      QString name;
      const char *message;
    } cases[] = {
        {QStringLiteral("logo1.png"), "Unknown picture file extension (.png)"},
        {QStringLiteral("logo1"), "Unknown picture file extension (.)"},
        {QStringLiteral("tst"), "Unknown picture file extension (.)"},
        {QStringLiteral("logo1.tst.gz"), "Unknown picture file extension (.gz)"},
    };
    for (const auto &c : cases) {
      try {
        vcl::TImage::ReadPictureFile(c.name);
        QFAIL(qPrintable(c.name + " was read"));
      } catch (const vcl::EInvalidGraphic &error) {
        // QCOMPARE compares C strings by their text, not by their addresses.
        QCOMPARE(error.what(), c.message);
      }
    }
  }

  void loadFromFileReplacesThePictureOnlyOnSuccess() {
    vcl::TImage image;
    image.SetPicture(FourColours());
    // The two failures come at different stages: here the reader itself throws, and for x.png no
    // reader is found. Either way the old picture has to stay.
    QVERIFY_THROWS_EXCEPTION(vcl::EInvalidGraphic, image.LoadFromFile(QStringLiteral("bad.tst")));
    QCOMPARE(image.Picture(), FourColours());
    QVERIFY_THROWS_EXCEPTION(vcl::EInvalidGraphic, image.LoadFromFile(QStringLiteral("x.png")));
    QCOMPARE(image.Picture(), FourColours());
    image.LoadFromFile(QStringLiteral("good.tst"));
    QCOMPARE(image.Picture(), OnePixel(qRgb(10, 20, 30)));
  }

  void deferredPictureIsMadeOnceWhenFirstNeededOrNeverIfReplaced() {
    int made = 0;
    const auto make = [&made] {
      ++made;
      return FourColours();
    };
    vcl::TImage painted;
    painted.resize(2, 2);
    // Naming the type chooses the overload that takes a maker; the picture itself is not made yet.
    painted.SetPicture(vcl::TImage::PictureMaker(make));
    QCOMPARE(made, 0);
    // Grabbing the widget paints it, and that is the first need for the picture. Picture() then
    // has to use the one already made, so the count stays at one.
    QCOMPARE(painted.grab().toImage().convertToFormat(QImage::Format_RGB32), FourColours());
    QCOMPARE(painted.Picture(), FourColours());
    QCOMPARE(made, 1);

    vcl::TImage replaced;
    replaced.SetPicture(vcl::TImage::PictureMaker(make));
    // The maker is replaced before anything needs it, so it never runs and the count stays at the
    // one from the first image.
    replaced.SetPicture(OnePixel(qRgb(1, 2, 3)));
    QCOMPARE(replaced.Picture(), OnePixel(qRgb(1, 2, 3)));
    QCOMPARE(made, 1);
  }

  void stretchedPictureFillsTheBox() {
    vcl::TImage image;
    // Each of the 2 by 2 pixels grows to 10 by 5. The samples lie one pixel in from the corners,
    // well away from the borders between colours.
    image.resize(20, 10);
    image.SetPicture(FourColours());
    image.SetStretch(true);
    const QImage shown = image.grab().toImage();
    const struct {
      QPoint at;
      QRgb colour = 0;
    } samples[] = {{{1, 1}, qRgb(255, 0, 0)},
                   {{18, 1}, qRgb(0, 255, 0)},
                   {{1, 8}, qRgb(0, 0, 255)},
                   {{18, 8}, qRgb(255, 255, 0)}};
    for (const auto &sample : samples)
      QCOMPARE(shown.pixel(sample.at), sample.colour);
  }

  void unstretchedPictureKeepsItsSizeAtTheTopLeft() {
    vcl::TImage image;
    image.resize(20, 10);
    image.SetPicture(FourColours());
    const QImage shown = image.grab().toImage();
    // Pixel (1, 1) is the picture's own bottom right, yellow; stretched, it would be red. Pixel
    // (10, 5) lies outside the picture, but would be yellow if it were stretched.
    QCOMPARE(shown.pixel(1, 1), qRgb(255, 255, 0));
    QVERIFY(shown.pixel(10, 5) != qRgb(255, 255, 0));
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
  }

  void autoSizedLabelIsAsWideAsItsWholeCaption() {
    vcl::TLabel label;
    label.move(7, 9);
    const QString caption = QStringLiteral("版本 1.0   ");
    label.SetCaption(caption);
    const QFontMetrics metrics(label.font());
    QCOMPARE(label.geometry(), QRect(7, 9, metrics.horizontalAdvance(caption), metrics.height()));
    // Makes sure that the blanks at the end of the caption add width in this font; otherwise the
    // check above could not tell whether they were counted.
    QVERIFY(label.width() > metrics.horizontalAdvance(caption.trimmed()));

    QFont bigger = label.font();
    bigger.setPixelSize(30);
    // A new font has to resize the label just as a new caption does, without moving it.
    label.setFont(bigger);
    const QFontMetrics biggerMetrics(bigger);
    QCOMPARE(label.size(), QSize(biggerMetrics.horizontalAdvance(caption), biggerMetrics.height()));
    QCOMPARE(label.pos(), QPoint(7, 9));
  }

  void labelWithoutAutoSizeKeepsItsSize() {
    vcl::TLabel label;
    // Automatic sizing goes off before the caption is set, which would otherwise replace the size
    // of 33 by 44.
    label.SetAutoSize(false);
    label.resize(33, 44);
    label.SetCaption(QStringLiteral("a much longer caption than the box"));
    QCOMPARE(label.size(), QSize(33, 44));
  }

  void wrappingLabelKeepsItsWidthAndTakesTheHeightOfItsLines() {
    vcl::TLabel label;
    label.setWordWrap(true);
    // The width is the one to keep; the height of 5 is too small on purpose, so the caption has to
    // make the label grow.
    label.resize(60, 5);
    label.SetCaption(QStringLiteral("本软件免费使用，搜索结果由各搜索引擎提供。"));
    const QFontMetrics metrics(label.font());
    QCOMPARE(label.width(), 60);
    // Fonts differ between machines, so the height is held against the font's own line height and
    // not against a fixed number.
    QVERIFY(label.height() >= 3 * metrics.height());
    QCOMPARE(label.height(), label.heightForWidth(60));
  }

  void formColourComesFromTheSystemColourItNames() {
    // With no colour declared, the form keeps the ordinary window role and does not fill its
    // background itself.
    const struct {
      const char *color;
      QPalette::ColorRole role;
      bool filled;
    } cases[] = {
        {"clWindow", QPalette::Base, true},
        {"clBtnFace", QPalette::Button, true},
        {nullptr, QPalette::Window, false},
    };
    for (const auto &c : cases) {
      const DeclaredForm form(nullptr, c.color);
      QCOMPARE(form.backgroundRole(), c.role);
      QCOMPARE(form.autoFillBackground(), c.filled);
    }
  }

  void dialogBorderGivesAFixedSizeAndOnlyACloseButton() {
    const DeclaredForm form("bsDialog", nullptr);
    QCOMPARE(form.windowType(), Qt::Dialog);
    // Equal minimum and maximum sizes are what fix the size, here the 120 by 80 that the form had
    // when it was loaded.
    QCOMPARE(form.minimumSize(), QSize(120, 80));
    QCOMPARE(form.maximumSize(), QSize(120, 80));
    QCOMPARE(form.pos(), QPoint(30, 40));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    const DeclaredForm sizeable("bsSizeable", nullptr);
    QCOMPARE(sizeable.windowType(), Qt::Window);
    QVERIFY(sizeable.maximumSize() != QSize(120, 80));
  }

  void controlsMovedOffTheScreensRepaintOnlyOnceBackOnThem() {
    DeclaredForm form("bsNone", nullptr); // 120 x 80
    auto *panel = new QWidget(&form);
    panel->setGeometry(0, 0, 120, 80);
    // Takes rows 10 to 29. With the form 76 rows above the screen they are out of sight, while the
    // strip's rows 76 to 79 are the first four on it. Both sit inside a panel, so controls deeper
    // than the form's direct children have to be covered.
    auto *hidden = new PaintCounter(panel);
    hidden->setGeometry(10, 10, 50, 20);
    auto *strip = new PaintCounter(panel);
    strip->setGeometry(0, 76, 120, 4);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Only the bottom four rows stay on the screen.
    form.SetTop(form.screen()->virtualGeometry().top() - 76);
    QTRY_COMPARE(form.Top(), form.screen()->virtualGeometry().top() - 76);
    QTRY_VERIFY(!hidden->updatesEnabled());
    // Both counters start again after the move, so only the updates asked for below count.
    hidden->paints = strip->paints = 0;
    hidden->update();
    strip->update();
    // Once the strip has painted, a round of painting has passed, and the hidden control's zero
    // means something.
    QTRY_VERIFY(strip->paints > 0);
    QCOMPARE(hidden->paints, 0);

    form.SetTop(form.screen()->virtualGeometry().top() + 40);
    // No update is asked for after the move: coming back on the screen has to bring the repaint by
    // itself.
    QTRY_VERIFY(hidden->paints > 0);
    QVERIFY(hidden->updatesEnabled());
  }

  void aTextCursorOffTheScreensStopsBlinkingUntilItIsBack() {
    QStyleHints *hints = QGuiApplication::styleHints();
    // The rate belongs to the whole application, so the test starts from a known one.
    hints->setCursorFlashTime(1000);
    DeclaredForm form("bsNone", nullptr); // 120 x 80
    auto *edit = new QLineEdit(&form);
    edit->setGeometry(10, 10, 80, 20);
    auto *strip = new QWidget(&form);
    strip->setGeometry(0, 76, 120, 4);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    const int top = form.screen()->virtualGeometry().top();
    form.SetTop(top - 76);
    QTRY_COMPARE(hints->cursorFlashTime(), 0);
    // A second move while the rate is already 0. If the form noted the rate anew here, it would
    // later bring back 0 instead of 1000.
    form.SetTop(top - 60); // still out of sight
    QTRY_COMPARE(form.Top(), top - 60);
    QCOMPARE(hints->cursorFlashTime(), 0);
    form.SetTop(top + 40);
    QTRY_COMPARE(hints->cursorFlashTime(), 1000);

    // Without the focus, the caret does not blink anyway: its window's
    // moves leave the rate alone.
    edit->clearFocus();
    form.SetTop(top - 76);
    // Waits until the move has arrived; an earlier look at the rate would prove nothing.
    QTRY_COMPARE(form.Top(), top - 76);
    QCOMPARE(hints->cursorFlashTime(), 1000);
  }

  // What runs is read from the event loop itself: a timer that is off must
  // hold no timer there, not merely say it is off.
  void timerRunsAtItsIntervalOnlyWhileEnabled() {
    vcl::TTimer timer;
    // A new timer is on from the start, with an interval of 1000 milliseconds.
    QCOMPARE(RunningIntervals(timer), QList<int>{1000});
    timer.SetInterval(50);
    QCOMPARE(RunningIntervals(timer), QList<int>{50});
    timer.SetEnabled(false);
    QCOMPARE(RunningIntervals(timer), QList<int>{});
    // An interval set while the timer is off is kept for later and starts nothing.
    timer.SetInterval(20);
    QCOMPARE(RunningIntervals(timer), QList<int>{});
    timer.SetEnabled(true);
    QCOMPARE(RunningIntervals(timer), QList<int>{20});
    // An interval of 0 means no ticks at all, whereas a plain QTimer would fire on every pass of
    // the event loop.
    timer.SetInterval(0);
    QCOMPARE(RunningIntervals(timer), QList<int>{});
  }

  // A resting timer says it is on and holds no timer in the event loop;
  // waking it, or switching it off and on, brings its ticks back.
  void restingTimerStaysEnabledWithoutTicking() {
    vcl::TTimer timer;
    timer.SetInterval(50);
    timer.Rest();
    QVERIFY(timer.Enabled());
    QVERIFY(timer.Resting());
    QCOMPARE(RunningIntervals(timer), QList<int>{});
    timer.Wake();
    QVERIFY(!timer.Resting());
    QCOMPARE(RunningIntervals(timer), QList<int>{50});
    // Waking a timer that is not resting must not add a second one to the event loop.
    timer.Wake();
    QCOMPARE(RunningIntervals(timer), QList<int>{50});

    timer.Rest();
    timer.SetEnabled(false);
    QCOMPARE(RunningIntervals(timer), QList<int>{});
    timer.SetEnabled(true);
    QVERIFY(!timer.Resting());
    QCOMPARE(RunningIntervals(timer), QList<int>{50});

    timer.SetEnabled(false);
    // Resting has no effect on a timer that is off, so switching it on afterwards starts the ticks
    // at once.
    timer.Rest();
    QVERIFY(!timer.Resting());
    timer.SetEnabled(true);
    QCOMPARE(RunningIntervals(timer), QList<int>{50});
  }

  void timerTicksAndReportsWhatItsHandlerThrows() {
    std::vector<std::string> reports;
    // Declared before the timer and so destroyed after it: the recorder is in place for as long as
    // the timer can tick.
    const vcl::OverrideExceptionReporter recorder(
        [&](const std::string &text) { reports.push_back(text); });
    vcl::TTimer timer;
    // Connected before the throwing handler. Qt calls slots in the order of connection, so a tick
    // is counted before the exception leaves the handler.
    QSignalSpy ticks(&timer, &vcl::TTimer::timeout);
    connect(&timer, &vcl::TTimer::timeout, this, [] { throw std::runtime_error("tick failed"); });
    timer.SetInterval(10);
    QTRY_VERIFY(ticks.count() >= 2);
    // The reported text is the exception's own with a full stop added.
    QCOMPARE(reports.front(), std::string("tick failed."));
    // One report for each tick: a throwing handler neither stops the timer nor is reported twice.
    QCOMPARE(reports.size(), static_cast<std::size_t>(ticks.count()));
  }

  void captionIsPlainText() {
    vcl::TLabel label;
    // A label that guesses its format would take this for rich text and show a bold x. As plain
    // text the tags are shown, so they count towards the width.
    label.SetCaption(QStringLiteral("<b>x</b>"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.width(),
             QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("<b>x</b>")));
  }
};

QTEST_MAIN(VclWidgetsTest)
#include "VclWidgetsTest.moc"
