/*
 * Tests the skin controls together on a small copy of the main bar, built anew for each test and
 * each data row. The tests change the engine, surface or controls through their setters, or send
 * mouse events, and then look at the result: the pixels grabbed from a control, the face a button
 * reports, the window's place and size, emitted clicks, or logged and thrown messages. Expected
 * pixels are cut from the graphics the engine itself serves, so painting is checked apart from
 * decoding. The tests that need real exposure or a window handle call Show() first.
 */
#include "platform/base/Exceptions.h"
#include "platform/base/Handlers.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEngine.h"
#include "platform/skin/SkinForm.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/SkinLabel.h"
#include "tests/unit/SkinPixels.h"

#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

QString SkinFolder() {
  return QStringLiteral(":/skin/TForm1");
}
// Show() moves the window here, and the click and drag tests measure any movement from this point.
const QPoint kWindowAt(200, 100);

// The main bar's skin as its window declares it, with the real graphics.
struct Bar {
  // The window owns everything below it, directly or through the surface, so resetting the Bar
  // frees it all. It is declared first because the others need it as a parent.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  TSkinEngine *engine = new TSkinEngine(window.get());
  TSkinForm *surface = new TSkinForm(window.get());
  TSkinImage *image = new TSkinImage(surface);
  TSkinButton *search = new TSkinButton(surface);
  QLineEdit *edit = new QLineEdit(surface);
  TSkinLabel *label = new TSkinLabel(surface);

  Bar() {
    window->setWindowFlags(Qt::FramelessWindowHint);
    // Larger than the 350 by 50 surface on purpose: the test of Loaded() needs a size that visibly
    // changes. The constructor does not call Loaded(), so each test decides when that happens.
    window->resize(433, 130);
    engine->setObjectName(QStringLiteral("SkinEngine1"));
    engine->SetSource(SkinFolder());
    surface->setObjectName(QStringLiteral("SkinForm1"));
    surface->SetEngine(QStringLiteral("SkinEngine1"));
    surface->setGeometry(0, 0, 350, 50);
    image->setGeometry(0, 0, 350, 50);
    image->SetGraphicName(QStringLiteral("base.bmp"));
    image->SetClipRect(QRect(0, 0, 350, 50));
    image->SetCenter(true);
    search->setGeometry(264, 14, 80, 32);
    search->SetGraphicName(QStringLiteral("search.bmp"));
    search->SetClipRect(QRect(0, 0, 400, 32));
    edit->setGeometry(88, 20, 169, 21);
    label->setGeometry(6, 0, 200, 13);
    label->SetCaption(QStringLiteral("岩舟搜索引擎"));
    label->SetColor(Qt::white);
  }

  bool Show() {
    window->move(kWindowAt);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
  }
};

struct LoggedMessage {
  QString category;
  QString text;
};
// A Qt message handler is a plain function pointer and cannot capture anything, so the messages
// are collected at namespace scope. A test has to clear the list before recording.
std::vector<LoggedMessage> loggedMessages;

// The severity is dropped, so a test that counts messages counts them whatever their type.
void RecordMessage(QtMsgType /*type*/, const QMessageLogContext &context, const QString &text) {
  loggedMessages.push_back({QString::fromLatin1(context.category), text});
}

} // namespace

class SkinWidgetsTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test calls init() and cleanup() around every data row, not just every test, so a changed
  // source or a disabled button does not reach the next row.
  void init() { bar_ = std::make_unique<Bar>(); }
  void cleanup() { bar_.reset(); }

  void engineServesTheSkinGraphics_data();
  void engineServesTheSkinGraphics();
  void engineNeverShows();
  void brokenSkinIsReportedClearly_data();
  void brokenSkinIsReportedClearly();
  void brokenSkinWarningCanBeFilteredOut_data();
  void brokenSkinWarningCanBeFilteredOut();
  void loadedGivesTheWindowTheSurfaceSize();
  void buttonShowsTheFaceOfItsState_data();
  void buttonShowsTheFaceOfItsState();
  void buttonClicksOnlyOnReleaseOverIt_data();
  void buttonClicksOnlyOnReleaseOverIt();
  void handlerExceptionIsReportedNotPropagated();
  void buttonHintNamesItForScreenReaders();
  void imagePaintsItsClipRect_data();
  void imagePaintsItsClipRect();
  void pressDragsTheWindowExceptOnButtons_data();
  void pressDragsTheWindowExceptOnButtons();

private:
  std::unique_ptr<Bar> bar_;
};

void SkinWidgetsTest::engineServesTheSkinGraphics_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QSize>("size");
  QTest::newRow("background") << "base.bmp" << QSize(350, 50);
  // Button graphics hold five faces side by side: 400 is 5 times 80, and likewise 75 is 5 times 15
  // and 65 is 5 times 13 below.
  QTest::newRow("search") << "search.bmp" << QSize(400, 32);
  QTest::newRow("minimise") << "small.bmp" << QSize(75, 15);
  QTest::newRow("close") << "close.bmp" << QSize(65, 13);
}

void SkinWidgetsTest::engineServesTheSkinGraphics() {
  QFETCH(QString, name);
  QFETCH(QSize, size);

  const QPixmap &graphic = bar_->engine->Graphic(name);
  QCOMPARE(graphic.size(), size);
  QCOMPARE(&bar_->engine->Graphic(name), &graphic); // loaded once

  // The skin's bitmaps are 24-bit: the header's bit count at offset 28.
  QFile file(SkinFolder() + QLatin1Char('/') + name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // 30 bytes are just enough to include the two-byte bit count at 28. Only its low byte is
  // compared, which is enough to hold 24.
  const QByteArray header = file.read(30);
  QCOMPARE(header.left(2), QByteArray("BM"));
  QCOMPARE(static_cast<int>(header.at(28)), 24);
}

void SkinWidgetsTest::engineNeverShows() {
  // Inside a hidden window no child counts as visible, so the window must be shown first for the
  // check below to mean anything.
  QVERIFY(bar_->Show());
  bar_->engine->show();
  QVERIFY(!bar_->engine->isVisible());
  QCOMPARE(bar_->engine->size(), QSize(0, 0));
  QVERIFY(bar_->engine->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The last column is the text the error has to contain: the graphic's name, or the engine's name
// when it is the engine that cannot be found. "<temp>" stands for a folder that exists only while
// the test body runs.
void SkinWidgetsTest::brokenSkinIsReportedClearly_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("engineName");
  QTest::addColumn<QString>("mentions");
  QTest::newRow("missing graphic") << SkinFolder() << "nope.bmp"
                                   << "SkinEngine1"
                                   << "nope.bmp";
  QTest::newRow("no source") << QString() << "base.bmp"
                             << "SkinEngine1"
                             << "base.bmp";
  QTest::newRow("not a picture") << "<temp>"
                                 << "junk.bmp"
                                 << "SkinEngine1"
                                 << "junk.bmp";
  QTest::newRow("no such engine") << SkinFolder() << "base.bmp"
                                  << "SkinEngine9"
                                  << "SkinEngine9";
}

void SkinWidgetsTest::brokenSkinIsReportedClearly() {
  QFETCH(QString, source);
  QFETCH(QString, name);
  QFETCH(QString, engineName);
  QFETCH(QString, mentions);

  // Lives until the end of the test, because the folder is deleted with this object and the
  // painting at the end may still look for the file.
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  if (source == QStringLiteral("<temp>")) {
    // The file is closed and its content flushed when this block ends, before Loaded() reads it.
    // The junk starts with "BM", so looking at the signature alone would not reject it.
    QFile junk(folder.filePath(name));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("BM this is no bitmap");
    source = folder.path();
  }
  bar_->engine->SetSource(source);
  bar_->image->SetGraphicName(name);
  bar_->surface->SetEngine(engineName);

  // Loading the window checks every skin control's graphic.
  std::string message;
  try {
    bar_->surface->Loaded();
  } catch (const vcl::Exception &error) {
    message = error.what();
  }
  // If nothing was thrown the message is still empty and this fails, since every row expects some
  // text.
  QVERIFY2(QString::fromStdString(message).contains(mentions), message.c_str());

  // Painting a broken skin paints nothing and throws nothing.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(mentions)));
  // Grabbing paints the control even though the window was never shown. The warning announced
  // above must arrive here, or Qt Test fails the test; its text is escaped so that the dot in a
  // file name matches only a dot.
  Pixels(bar_->image);
}

// Rules are separated by line breaks, and "yz.*" covers every category beginning with "yz.".
// Switching off other categories must leave the skin's warning alone.
void SkinWidgetsTest::brokenSkinWarningCanBeFilteredOut_data() {
  QTest::addColumn<QString>("rules");
  QTest::addColumn<bool>("shown");
  QTest::newRow("no rules") << QString() << true;
  QTest::newRow("skin warnings off") << "yz.skin.warning=false" << false;
  QTest::newRow("other categories off") << "yz.shell.warning=false\nyz.vcl.warning=false" << true;
  QTest::newRow("all of the program off") << "yz.*=false" << false;
}

void SkinWidgetsTest::brokenSkinWarningCanBeFilteredOut() {
  QFETCH(QString, rules);
  QFETCH(bool, shown);
  QLoggingCategory::setFilterRules(rules);
  loggedMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
  // A failing QCOMPARE or QVERIFY2 returns from the function at once, so the handler and the rules
  // are put back by a guard. Otherwise a failure here would swallow the messages of later tests.
  const auto restore = qScopeGuard([previous] {
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
  });
  bar_->image->SetGraphicName(QStringLiteral("nope.bmp"));

  Pixels(bar_->image);

  // Everything logged during the grab is counted, so a second warning or a stray message from
  // another category fails too.
  QCOMPARE(loggedMessages.size(), shown ? 1U : 0U);
  if (shown) {
    QCOMPARE(loggedMessages.front().category, QStringLiteral("yz.skin"));
    QVERIFY2(loggedMessages.front().text.contains(QStringLiteral("nope.bmp")),
             qPrintable(loggedMessages.front().text));
  }
}

void SkinWidgetsTest::loadedGivesTheWindowTheSurfaceSize() {
  QVERIFY(bar_->Show());
  QCOMPARE(bar_->window->size(), QSize(433, 130));
  bar_->surface->Loaded();
  // The window may get its new size only after events have been handled, hence the retrying
  // comparison.
  QTRY_COMPARE(bar_->window->size(), QSize(350, 50));
}

void SkinWidgetsTest::buttonShowsTheFaceOfItsState_data() {
  // The state's wording steers the test body, which checks prefixes as well as whole words:
  // "pressed off" also gets the press meant for "pressed", and "disabled down" is also disabled. A
  // new row has to respect that.
  QTest::addColumn<QString>("state");
  QTest::addColumn<int>("face");
  QTest::newRow("normal") << "normal" << 0;
  QTest::newRow("pressed") << "pressed" << 1;
  QTest::newRow("pressed, pointer moved off") << "pressed off" << 1;
  QTest::newRow("disabled") << "disabled" << 2;
  QTest::newRow("disabled while down") << "disabled down" << 3;
  QTest::newRow("pointer over") << "over" << 4;
}

void SkinWidgetsTest::buttonShowsTheFaceOfItsState() {
  QFETCH(QString, state);
  QFETCH(int, face);
  QVERIFY(bar_->Show());
  TSkinButton *button = bar_->search;

  // The button is 80 by 32, so (40, 16) is its middle and (120, 16) lies 40 pixels beyond its
  // right edge.
  if (state.startsWith(QStringLiteral("pressed")))
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 16));
  if (state == QStringLiteral("pressed off"))
    QTest::mouseMove(button, QPoint(120, 16));
  if (state.startsWith(QStringLiteral("disabled")))
    button->setEnabled(false);
  if (state == QStringLiteral("disabled down"))
    button->SetDown(true);
  if (state == QStringLiteral("over"))
    QTest::mouseMove(button, QPoint(40, 16));

  QTRY_COMPARE(button->Face(), face);
  const QPixmap &strip = bar_->engine->Graphic(QStringLiteral("search.bmp"));
  // Works in scale-1 pixels: face 4 of the search strip is the 80 by 32 piece starting at x = 320.
  QCOMPARE(Pixels(button), StripFace(strip.toImage(), face, button->size()));

  // Ends the press before the Bar is destroyed. Letting go outside the button means no click is
  // made.
  if (state.startsWith(QStringLiteral("pressed")))
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(120, 16));
}

void SkinWidgetsTest::buttonClicksOnlyOnReleaseOverIt_data() {
  // Gestures in the window's coordinates, sent through the window as the
  // window system would: press, moves with the button down, release.
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<QPoint>("pressAt");
  QTest::addColumn<QList<QPoint>>("moves");
  QTest::addColumn<QPoint>("releaseAt");
  QTest::addColumn<int>("clicks");
  // The search button covers x 264 to 343 and y 14 to 45, so this point is on it; the next one
  // falls in the edit, which covers x 88 to 256 and y 20 to 40. The surface sits at the window's
  // origin, so no offset is needed.
  const QPoint over(300, 30);
  const QPoint off(200, 30); // on the query box
  QTest::newRow("press and release over") << Qt::LeftButton << over << QList<QPoint>{} << over << 1;
  QTest::newRow("moved off and back")
      << Qt::LeftButton << over << QList<QPoint>{off, over} << over << 1;
  QTest::newRow("moved off") << Qt::LeftButton << over << QList<QPoint>{off} << off << 0;
  QTest::newRow("right button") << Qt::RightButton << over << QList<QPoint>{} << over << 0;
  QTest::newRow("pressed elsewhere") << Qt::LeftButton << off << QList<QPoint>{over} << over << 0;
}

void SkinWidgetsTest::buttonClicksOnlyOnReleaseOverIt() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(QPoint, pressAt);
  QFETCH(QList<QPoint>, moves);
  QFETCH(QPoint, releaseAt);
  QFETCH(int, clicks);
  QVERIFY(bar_->Show());
  // The handle exists only once the window has been created natively, which Show() has done.
  // Sending events to it lets Qt pick the receiving widget, as it does for real input.
  QWindow *window = bar_->window->windowHandle();
  QSignalSpy clicked(bar_->search, &TSkinButton::clicked);

  QTest::mousePress(window, button, {}, pressAt);
  for (const QPoint &at : moves)
    QTest::mouseMove(window, at);
  QTest::mouseRelease(window, button, {}, releaseAt);

  QCOMPARE(clicked.count(), clicks);
  // None of the gestures may drag the window, including the one that starts on the edit.
  QCOMPARE(bar_->window->pos(), kWindowAt);
}

void SkinWidgetsTest::handlerExceptionIsReportedNotPropagated() {
  QVERIFY(bar_->Show());
  QStringList reports;
  // Replaces the reporter for as long as this object lives. It writes to reports by reference, so
  // reports must be declared before it.
  const vcl::OverrideExceptionReporter recorder(
      [&](const std::string &message) { reports << QString::fromStdString(message); });
  connect(bar_->search, &TSkinButton::clicked, this,
          [] { throw vcl::EFOpenError("Cannot open file \"x\""); });

  // No position means the middle of the button. The second click shows that an exception in the
  // first leaves the button working, so two reports are expected.
  QTest::mouseClick(bar_->search, Qt::LeftButton);
  QTest::mouseClick(bar_->search, Qt::LeftButton);

  QCOMPARE(reports, QStringList(2, QStringLiteral("Cannot open file \"x\"")));
  QCOMPARE(bar_->search->Face(),
           static_cast<int>(TSkinButton::HotFace)); // released, still over it
}

// The accessible name follows the tool tip, also when the tip changes, until a name is set
// explicitly; from then on a new tip must not replace it.
void SkinWidgetsTest::buttonHintNamesItForScreenReaders() {
  TSkinButton *button = bar_->search;
  QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
  button->setToolTip(QStringLiteral("开始搜索"));
  QCOMPARE(button->accessibleName(), QStringLiteral("开始搜索"));
  button->setToolTip(QStringLiteral("搜索"));
  QCOMPARE(button->accessibleName(), QStringLiteral("搜索"));
  button->setAccessibleName(QStringLiteral("Search"));
  button->setToolTip(QStringLiteral("开始搜索"));
  QCOMPARE(button->accessibleName(), QStringLiteral("Search"));
}

void SkinWidgetsTest::imagePaintsItsClipRect_data() {
  QTest::addColumn<bool>("center");
  QTest::addColumn<QPoint>("at");
  // With the 100 by 60 widget and the 40 by 20 clip used below, centring gives x = (100 - 40) / 2
  // = 30 and y = (60 - 20) / 2 = 20.
  QTest::newRow("centred") << true << QPoint(30, 20);
  QTest::newRow("top left") << false << QPoint(0, 0);
}

void SkinWidgetsTest::imagePaintsItsClipRect() {
  QFETCH(bool, center);
  QFETCH(QPoint, at);
  TSkinImage *image = bar_->image;
  const QRect clip(200, 14, 40, 20); // a part of the panel's shading
  image->setGeometry(0, 0, 100, 60);
  image->SetClipRect(clip);
  image->SetCenter(center);

  const QImage painted = Pixels(image);
  const QImage base = bar_->engine->Graphic(QStringLiteral("base.bmp")).toImage();
  // Only the area where the clip should land is compared; what is painted around it is not
  // checked. The formats are matched because images of different formats never compare equal.
  QCOMPARE(painted.copy(QRect(at, clip.size())), base.copy(clip).convertToFormat(painted.format()));
}

void SkinWidgetsTest::pressDragsTheWindowExceptOnButtons_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("drags");
  QTest::newRow("background image") << "image" << true;
  QTest::newRow("label") << "label" << true;
  QTest::newRow("bare skin surface") << "surface" << true;
  QTest::newRow("skin button") << "button" << false;
}

void SkinWidgetsTest::pressDragsTheWindowExceptOnButtons() {
  QFETCH(QString, target);
  QFETCH(bool, drags);
  QVERIFY(bar_->Show());
  const QHash<QString, QWidget *> targets{{QStringLiteral("image"), bar_->image},
                                          {QStringLiteral("label"), bar_->label},
                                          {QStringLiteral("surface"), bar_->surface},
                                          {QStringLiteral("button"), bar_->search}};
  QWidget *pressed = targets.value(target);

  // No window manager here, so the window follows the pointer by hand.
  const QPoint from(5, 5);
  // A drag ends at (200, 100) + (25, 15) = (225, 115). The move runs from (5, 5) to (30, 20),
  // which is below the 13-pixel-high label, so there the drag has to go on outside the control
  // that was pressed.
  const QPoint delta(25, 15);
  QTest::mousePress(pressed, Qt::LeftButton, {}, from);
  QTest::mouseMove(pressed, from + delta);
  QTest::mouseRelease(pressed, Qt::LeftButton, {}, from + delta);

  const QPoint expected = drags ? kWindowAt + delta : kWindowAt;
  QTRY_COMPARE(bar_->window->pos(), expected);
  // After the release the pointer moves the window no more.
  QTest::mouseMove(pressed, from);
  // Lets any late move take effect before the position is checked, since here nothing is supposed
  // to change and there is no change to wait for.
  QCoreApplication::processEvents();
  QCOMPARE(bar_->window->pos(), expected);
}

// Sets no scale factor, unlike the density test's own main(): the pixel comparisons here expect
// one device pixel per widget pixel.
QTEST_MAIN(SkinWidgetsTest)
#include "SkinWidgetsTest.moc"
