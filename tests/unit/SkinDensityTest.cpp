// The skin on a screen at scale 2: every control draws the twice-sized
// picture, one picture pixel to one device pixel, not the scale-1 picture
// doubled. (At scale 1 the skin widget tests compare against the scale-1
// pictures.)

#include "platform/base/Exceptions.h"
#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/qt/QtPicture.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEngine.h"
#include "platform/skin/SkinForm.h"
#include "platform/skin/SkinImage.h"
#include "tests/unit/SkinPixels.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <memory>
#include <span>

namespace {

// Goes into the environment in main() and converts widget sizes to device pixels in the tests, so
// the two cannot drift apart.
constexpr int kScale = 2;

QString SkinFolder() {
  return QStringLiteral(":/skin/TForm1");
}

// A skin file as its bytes decode, in device pixels.
QImage SkinFile(const QString &path) {
  // Gives a null image if the file cannot be opened. The decoder gets bytes only, so an "@2x" in
  // the file name has no influence on the result.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll();
  return picture::ToImage(picture::DecodeBitmap(
                              std::span(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size()))))
      .convertToFormat(QImage::Format_RGB32);
}

// A skin folder with the scale-1 pictures only.
bool CopyScale1Pictures(const QTemporaryDir &folder) {
  // Stops at the first failed copy. No "@2x" file is copied, which is what the tests using such a
  // folder depend on.
  for (const char *name : {"base.bmp", "search.bmp", "small.bmp", "close.bmp"})
    if (!QFile::copy(SkinFolder() + QLatin1Char('/') + QLatin1String(name),
                     folder.filePath(QLatin1String(name))))
      return false;
  return true;
}

// The bar's skin controls at their declared places and sizes.
struct Bar {
  // Declared first because the other members are created as its children or grandchildren. The
  // window owns them, so the raw pointers need no delete, also when the constructor throws.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  TSkinEngine *engine = new TSkinEngine(window.get());
  TSkinForm *surface = new TSkinForm(window.get());
  TSkinImage *image = new TSkinImage(surface);
  TSkinButton *search = new TSkinButton(surface);
  TSkinButton *minimise = new TSkinButton(surface);
  TSkinButton *close = new TSkinButton(surface);

  explicit Bar(const QString &folder) {
    window->setWindowFlags(Qt::FramelessWindowHint);
    // The surface is given the engine's object name, not a pointer, so this string and the one
    // passed to SetEngine must match.
    engine->setObjectName(QStringLiteral("SkinEngine1"));
    engine->SetSource(folder);
    surface->SetEngine(QStringLiteral("SkinEngine1"));
    surface->setGeometry(0, 0, 350, 50);
    image->setGeometry(0, 0, 350, 50);
    image->SetGraphicName(QStringLiteral("base.bmp"));
    image->SetClipRect(QRect(0, 0, 350, 50));
    image->SetCenter(true);
    const auto place = [](TSkinButton *button, QRect at, const char *graphic) {
      button->setGeometry(at);
      button->SetGraphicName(QLatin1String(graphic));
      // The clip rectangle spans five faces side by side: the search button, 80 by 32, gets a
      // strip of 400 by 32.
      button->SetClipRect(QRect(0, 0, at.width() * 5, at.height()));
    };
    place(search, QRect(264, 14, 80, 32), "search.bmp");
    place(minimise, QRect(320, -2, 15, 15), "small.bmp");
    place(close, QRect(336, 0, 13, 13), "close.bmp");
    // Comes last, when the engine, its source and every control's graphic name are set. A broken
    // picture makes the constructor throw.
    surface->Loaded();
  }

  bool Show() {
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
  }
};

} // namespace

class SkinDensityTest : public QObject {
  Q_OBJECT

private slots:
  void theWindowIsAtScale2();
  void controlsDrawTheTwiceSizedPictures_data();
  void controlsDrawTheTwiceSizedPictures();
  void aGraphicWithoutATwiceSizedPictureIsDoubled();
  void aBrokenTwiceSizedPictureIsReportedByName();
};

void SkinDensityTest::theWindowIsAtScale2() {
  Bar bar(SkinFolder());
  QVERIFY(bar.Show());
  // The other tests rely on this: their expected sizes are multiplied by kScale, not by the ratio
  // the window reports.
  QCOMPARE(bar.window->devicePixelRatio(), qreal(kScale));
}

// Each row names a Bar member, the file it should be drawing from, the index of the face in that
// file, and whether the pointer is put over the control first.
void SkinDensityTest::controlsDrawTheTwiceSizedPictures_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("picture");
  QTest::addColumn<int>("face");
  QTest::addColumn<bool>("pointerOver");
  QTest::newRow("background") << "image"
                              << "base@2x.bmp" << 0 << false;
  QTest::newRow("search") << "search"
                          << "search@2x.bmp" << 0 << false;
  QTest::newRow("search, pointer over") << "search"
                                        << "search@2x.bmp" << 4 << true;
  QTest::newRow("minimise") << "minimise"
                            << "small@2x.bmp" << 0 << false;
  QTest::newRow("close") << "close"
                         << "close@2x.bmp" << 0 << false;
}

void SkinDensityTest::controlsDrawTheTwiceSizedPictures() {
  QFETCH(QString, control);
  QFETCH(QString, picture);
  QFETCH(int, face);
  QFETCH(bool, pointerOver);
  Bar bar(SkinFolder());
  QVERIFY(bar.Show());
  const QHash<QString, QWidget *> controls{{QStringLiteral("image"), bar.image},
                                           {QStringLiteral("search"), bar.search},
                                           {QStringLiteral("minimise"), bar.minimise},
                                           {QStringLiteral("close"), bar.close}};
  QWidget *widget = controls.value(control);
  // The cast holds only for buttons, so a row with pointerOver set must not name the image.
  // Waiting for the face makes sure the hover has arrived before the widget is grabbed.
  if (pointerOver) {
    QTest::mouseMove(widget, widget->rect().center());
    QTRY_COMPARE(static_cast<TSkinButton *>(widget)->Face(), face);
  }

  const QImage strip = SkinFile(SkinFolder() + QLatin1Char('/') + picture);
  QVERIFY2(!strip.isNull(), qPrintable(picture));
  // The search button's 80 by 32 become 160 by 64 device pixels, so its face 4 starts at x = 640
  // in the twice-sized strip.
  const QSize device = widget->size() * kScale;
  const QImage painted = Pixels(widget);
  QCOMPARE(painted.size(), device);
  QCOMPARE(painted, StripFace(strip, face, device));
}

void SkinDensityTest::aGraphicWithoutATwiceSizedPictureIsDoubled() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(CopyScale1Pictures(folder));
  Bar bar(folder.path());
  QVERIFY(bar.Show());

  const QImage base = SkinFile(folder.filePath(QStringLiteral("base.bmp")));
  // By default scaled() does not smooth, so each pixel of the 350 by 50 picture becomes a plain
  // block of 2 by 2 in a 700 by 100 image.
  QCOMPARE(Pixels(bar.image), base.scaled(base.size() * kScale));
}

void SkinDensityTest::aBrokenTwiceSizedPictureIsReportedByName() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QVERIFY(CopyScale1Pictures(folder));
  // The scale-1 search.bmp beside it is intact, so the test also shows that a broken twice-sized
  // picture is not quietly replaced by the smaller one.
  QFile broken(folder.filePath(QStringLiteral("search@2x.bmp")));
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  try {
    Bar bar(folder.path());
    // QFAIL records the failure and returns; reaching it means the constructor did not throw.
    QFAIL("the skin loaded with a broken picture");
  } catch (const vcl::EInvalidGraphic &error) {
    QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("search@2x.bmp")),
             error.what());
  }
}

int main(int argc, char *argv[]) {
  // Qt reads the scale factor while the application object is being built, so it has to be set
  // before that. QTEST_MAIN would leave no place for it.
  qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
  QApplication app(argc, argv);
  SkinDensityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "SkinDensityTest.moc"
