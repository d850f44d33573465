#include "about/BuiltInLogo.h"
#include "about/LogoCycle.h"
#include "about/Unit2.h"
#include "platform/picture/qt/QtPicture.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "ui_Unit2.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

QString ShippedLogoPath(int number) {
  return QStringLiteral(YZ_SOURCE_DIR "/data/logo%1.bmp").arg(number);
}

QImage ShippedLogo(int number) {
  return picture::LoadBitmapImage(ShippedLogoPath(number));
}

// Counts the requests to end the program (QCoreApplication::quit) and
// swallows them, so the test's event loop ends only when the test says so.
class QuitWatcher : public QObject {
public:
  QuitWatcher() { qApp->installEventFilter(this); }
  ~QuitWatcher() override { qApp->removeEventFilter(this); }
  QuitWatcher(const QuitWatcher &) = delete;
  QuitWatcher &operator=(const QuitWatcher &) = delete;
  int quits = 0;

protected:
  bool eventFilter(QObject *receiver, QEvent *event) override {
    if (receiver == qApp && event->type() == QEvent::Quit) {
      ++quits;
      return true;
    }
    return false;
  }
};

// Runs an action inside the application's message loop, then ends the loop
// once everything the action posted has been delivered.
class InsideTheLoop : public QObject {
  Q_OBJECT
public:
  explicit InsideTheLoop(std::function<void()> action) : action_(std::move(action)) {}

  // How many times the program was asked to quit meanwhile.
  int QuitRequests() {
    QuitWatcher watcher;
    QMetaObject::invokeMethod(this, "Run", Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    return code == 42 ? watcher.quits : -1;
  }

private slots:
  void Run() {
    action_();
    QMetaObject::invokeMethod(this, "Finish", Qt::QueuedConnection);
  }
  void Finish() { QCoreApplication::exit(42); }

private:
  std::function<void()> action_;
};

int QuitRequestsDuring(std::function<void()> action) {
  return InsideTheLoop(std::move(action)).QuitRequests();
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
         qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class AboutWindowTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TForm2> form;
  QList<vcl::MessageBoxShown> boxes;
  const vcl::OverrideMessageBox boxRecorder{
      [this](const vcl::MessageBoxShown &box) { boxes.append(box); }};
  std::unique_ptr<QTemporaryDir> folder;
  QString previousDirectory;

  const Ui::TForm2 &ui() const { return form->Controls(); }

  // Makes a fresh empty current directory holding the given shipped logos.
  void EnterFolderWith(std::initializer_list<int> logos) {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    for (const int number : logos)
      QVERIFY(QFile::copy(ShippedLogoPath(number),
                          folder->filePath(QStringLiteral("logo%1.bmp").arg(number))));
    QVERIFY(QDir::setCurrent(folder->path()));
  }

  // A form whose timer is stopped, so only the test's own ticks count.
  void MakeQuietForm() {
    form = std::make_unique<TForm2>();
    ui().Timer1->SetEnabled(false);
  }

private slots:
  // Start-up as the program does it: the bar, then the about window.
  void initTestCase() {
    vcl::TForm *bar = nullptr;
    vcl::Application->CreateForm(bar);
    vcl::Application->CreateForm(Form2);
    previousDirectory = QDir::currentPath();
  }

  void init() {
    boxes.clear();
    about::LogoCounter = 1;
    EnterFolderWith({});
  }

  void cleanup() {
    form.reset();
    QVERIFY(QDir::setCurrent(previousDirectory));
    folder.reset();
  }

  void startUpCreatesItHiddenWithItsTimerRunning() {
    QVERIFY(vcl::Application->MainForm() != Form2);
    QVERIFY(!Form2->isVisible());
    const vcl::TTimer *timer = Form2->Controls().Timer1;
    QCOMPARE(timer->Interval(), 1000);
    QVERIFY(timer->Enabled());
    // The rest of the tests make their own windows.
    Form2->Controls().Timer1->SetEnabled(false);
  }

  void windowHasItsDeclaredSettings() {
    MakeQuietForm();
    QCOMPARE(form->pos(), QPoint(279, 176));
    QCOMPARE(form->Left(), 279);
    QCOMPARE(form->Top(), 176);
    QCOMPARE(form->size(), QSize(234, 167));
    QCOMPARE(form->minimumSize(), QSize(234, 167));
    QCOMPARE(form->maximumSize(), QSize(234, 167));
    QCOMPARE(form->windowTitle(), QStringLiteral("关于岩舟"));
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->font().pointSize(), 8);
    QCOMPARE(form->backgroundRole(), QPalette::Base);
    QVERIFY(form->autoFillBackground());
    QCOMPARE(form->windowModality(), Qt::NonModal);
  }

  void frameIsADialogWithOnlyACloseButton() {
    MakeQuietForm();
    const Qt::WindowFlags flags = form->windowFlags();
    QCOMPARE(form->windowType(), Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
  }

  void iconIsItsOwn64PixelPictureIn256Colours() {
    MakeQuietForm();
    form->show();
    const QIcon icon = form->windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
    const QImage picture = icon.pixmap(64, 64).toImage();
    QCOMPARE(picture.size(), QSize(64, 64));
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        colours.insert(picture.pixel(x, y));
    QVERIFY2(colours.size() > 16 && colours.size() <= 256,
             qPrintable(QString::number(colours.size())));
    QVERIFY(icon.cacheKey() != qApp->windowIcon().cacheKey());
  }

  void labelsShowTheirTextsSizedToThemBlanksIncluded() {
    MakeQuietForm();
    const struct {
      const vcl::TLabel *label;
      QString text;
      QPoint at;
    } labels[] = {
        {ui().Label1, QStringLiteral("软件版本：1.0测试版") + QString(9, u' '), {90, 24}},
        {ui().Label3, QStringLiteral("技术支持：岩舟") + QString(10, u' '), {90, 96}},
        {ui().Label4, QStringLiteral("电子邮件：help@example.com") + QString(5, u' '), {48, 136}},
    };
    for (const auto &row : labels) {
      const QString name = row.label->objectName();
      QCOMPARE(row.label->text(), row.text);
      QCOMPARE(row.label->pos(), row.at);
      const QFontMetrics metrics(row.label->font());
      QCOMPARE(row.label->width(), metrics.horizontalAdvance(row.text));
      QVERIFY2(row.label->width() > metrics.horizontalAdvance(row.text.trimmed()),
               qPrintable(name));
      QCOMPARE(row.label->height(), metrics.height());
      QCOMPARE(row.label->font().family(), QStringLiteral("MS Sans Serif"));
    }
  }

  // Measuring a text loads its font's glyphs: the hidden window leaves its
  // labels unmeasured until it is first shown, which sizes them as above.
  void labelsAreMeasuredWhenTheWindowIsFirstShown() {
    form = std::make_unique<TForm2>(); // Controls() would measure them
    const QList<vcl::TLabel *> labels = form->findChildren<vcl::TLabel *>();
    QCOMPARE(labels.size(), 4);
    const auto measured = [](const vcl::TLabel *label) {
      const QFontMetrics metrics(label->font());
      return label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                               : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
    };
    for (const vcl::TLabel *label : labels)
      if (!label->wordWrap())
        QVERIFY2(label->size() != measured(label), qPrintable(label->objectName()));
    form->ShowAbout();
    for (const vcl::TLabel *label : labels)
      QCOMPARE(label->size(), measured(label));
  }

  void termsOfUseFitBetweenTheOtherTexts() {
    MakeQuietForm();
    const vcl::TLabel *terms = ui().Label2;
    QVERIFY(!terms->text().trimmed().isEmpty());
    QVERIFY(terms->wordWrap());
    QVERIFY(terms->height() >= terms->heightForWidth(terms->width()));
    const QRect client(0, 0, 234, 167);
    const QList<const vcl::TLabel *> labels{ui().Label1, ui().Label2, ui().Label3, ui().Label4};
    for (const vcl::TLabel *label : labels) {
      QVERIFY2(client.contains(label->geometry()), qPrintable(label->objectName()));
      QVERIFY(label->isVisibleTo(form.get()));
      for (const vcl::TLabel *other : labels)
        if (other != label)
          QVERIFY2(!label->geometry().intersects(other->geometry()),
                   qPrintable(label->objectName() + " / " + other->objectName()));
    }
    QVERIFY(terms->y() > ui().Label1->geometry().bottom());
    QVERIFY(terms->geometry().bottom() < ui().Label3->y());
  }

  void labelsLieAboveThePictureSoNoTextIsCut() {
    MakeQuietForm();
    const QObjectList order = form->children();
    for (const QWidget *label :
         {static_cast<QWidget *>(ui().Label1), static_cast<QWidget *>(ui().Label2),
          static_cast<QWidget *>(ui().Label3), static_cast<QWidget *>(ui().Label4)})
      QVERIFY2(order.indexOf(ui().Image1) < order.indexOf(label), qPrintable(label->objectName()));
  }

  void pictureBoxShowsTheBuiltInLogoAtCreation() {
    MakeQuietForm();
    vcl::TImage *image = ui().Image1;
    QCOMPARE(image->geometry(), QRect(0, 0, 97, 113));
    QVERIFY(image->Stretch());
    const QImage logo = about::BuiltInLogo();
    QCOMPARE(image->Picture(), logo);
    const QImage shown = image->grab().toImage();
    const QImage expected = logo.scaled(97, 113, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint at :
         {QPoint(5, 5), QPoint(48, 20), QPoint(91, 10), QPoint(20, 100), QPoint(90, 106)})
      QVERIFY2(Near(shown.pixel(at), expected.pixel(at), 24),
               qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
  }

  void ticksAlternateTheTwoLogoFiles() {
    EnterFolderWith({1, 2});
    MakeQuietForm();
    const QImage day = ShippedLogo(1);
    const QImage night = ShippedLogo(2);
    const QImage expected[] = {day, night, day};
    for (const QImage &picture : expected) {
      form->Timer1Timer();
      QCOMPARE(ui().Image1->Picture(), picture);
      QCOMPARE(ui().Image1->grab().toImage().convertToFormat(QImage::Format_RGB32),
               picture.convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(about::LogoCounter, 4);
    QVERIFY(boxes.isEmpty());
  }

  void eachTickReadsItsFileAgainSoChangesShowAtOnce() {
    EnterFolderWith({1, 2});
    MakeQuietForm();
    const QImage day = ShippedLogo(1);
    const QImage night = ShippedLogo(2);
    form->Timer1Timer();
    form->Timer1Timer();
    const auto replace = [](const QString &name, const QByteArray &bytes) {
      QFile file(name);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(file.write(bytes), bytes.size());
    };
    QFile original(ShippedLogoPath(2));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray nightBytes = original.readAll();

    // logo1.bmp now holds the second picture: the next tick shows it.
    replace(QStringLiteral("logo1.bmp"), nightBytes);
    form->Timer1Timer();
    QCOMPARE(ui().Image1->Picture(), night);
    QCOMPARE(about::LogoCounter, 4);

    // A broken, then a missing logo2.bmp fails on the tick that tries it.
    replace(QStringLiteral("logo2.bmp"), nightBytes.left(200));
    form->Timer1Timer();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Bitmap image is not valid."));
    QVERIFY(QFile::remove(QStringLiteral("logo2.bmp")));
    form->Timer1Timer();
    QCOMPARE(about::LogoCounter, 4);
    QCOMPARE(ui().Image1->Picture(), night);

    // Back in place, with the first picture this time.
    QVERIFY(QFile::copy(ShippedLogoPath(1), QStringLiteral("logo2.bmp")));
    form->Timer1Timer();
    QCOMPARE(ui().Image1->Picture(), day);
    QCOMPARE(about::LogoCounter, 5);
  }

  void timerTicksOnItsOwnWhileTheWindowIsHidden() {
    EnterFolderWith({1, 2});
    form = std::make_unique<TForm2>();
    QVERIFY(!form->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ui().Image1->Picture(), ShippedLogo(1), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ui().Image1->Picture(), ShippedLogo(2), 10000);
    QVERIFY(boxes.isEmpty());
  }

  void missingSecondLogoIsReportedOnceAndTheFirstStays() {
    EnterFolderWith({1});
    MakeQuietForm();
    const QImage day = ShippedLogo(1);
    for (int tick = 0; tick < 6; ++tick)
      form->Timer1Timer();
    QCOMPARE(ui().Image1->Picture(), day);
    QCOMPARE(about::LogoCounter, 2);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, vcl::Application->Title());
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].text,
             QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                 .arg(QDir::current().absoluteFilePath(QStringLiteral("logo2.bmp"))));
  }

  void noLogoAtAllReportsTheFirstOnceAndKeepsTheBuiltInLogo() {
    MakeQuietForm();
    for (int tick = 0; tick < 4; ++tick)
      form->Timer1Timer();
    QCOMPARE(ui().Image1->Picture(), about::BuiltInLogo());
    QCOMPARE(about::LogoCounter, 1);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text,
             QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                 .arg(QDir::current().absoluteFilePath(QStringLiteral("logo1.bmp"))));
  }

  void badBitmapIsReportedAsInvalid() {
    MakeQuietForm();
    QFile broken(QStringLiteral("logo1.bmp"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("BM not a bitmap");
    broken.close();
    form->Timer1Timer();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Bitmap image is not valid."));
    QCOMPARE(ui().Image1->Picture(), about::BuiltInLogo());
  }

  void showingItAgainChangesNothing() {
    EnterFolderWith({1, 2});
    MakeQuietForm();
    form->Timer1Timer();
    form->ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect frame = form->frameGeometry();
    const QImage picture = ui().Image1->Picture();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->ShowAbout();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &other); // it takes no focus
    QVERIFY(form->isVisible());
    QCOMPARE(form->frameGeometry(), frame);
    QCOMPARE(ui().Image1->Picture(), picture);
    QCOMPARE(about::LogoCounter, 2);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(boxes.isEmpty());
  }

  void showingItBringsItBackFromMinimised() {
    MakeQuietForm();
    form->ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->showMinimized();
    QTRY_VERIFY(form->isMinimized());
    form->ShowAbout();
    QTRY_VERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
  }

  void closingHidesItAndNeverEndsTheProgram() {
    EnterFolderWith({1, 2});
    Form2->Timer1Timer();
    Form2->Timer1Timer();
    Form2->ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QSignalSpy closed(Form2, &vcl::TForm::Closed);
    QCOMPARE(QuitRequestsDuring([] { Form2->close(); }), 0);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!Form2->isVisible());
    QVERIFY(vcl::Application->MainForm() != nullptr);

    // Shown again, it has the picture of the latest successful tick.
    Form2->ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QCOMPARE(Form2->Controls().Image1->Picture(), ShippedLogo(2));
    QCOMPARE(Form2->pos(), QPoint(279, 176));

    // What the watcher would have seen had it been the main window.
    QCOMPARE(QuitRequestsDuring([] { vcl::Application->MainForm()->close(); }), 1);
  }
};

int main(int argc, char **argv) {
  vcl::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle(QStringLiteral("岩舟搜索引擎"));
  AboutWindowTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "AboutWindowTest.moc"
