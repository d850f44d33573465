// The reference for the bar's start-up, memory and idle figures: the least a
// Qt 6 Widgets program does to show one empty 350 x 50 window.
//
//   yz-bench-bare-qt                   one empty window
//   yz-bench-bare-qt --label           the window shows one line of Chinese
//                                      text, as the bar does (the toolkit's
//                                      font and text shaping cost)
//   yz-bench-bare-qt --widgets         the kinds of widget the bar is made
//                                      of, in its font: the label, a line
//                                      edit, an editable combo box with
//                                      eleven engine names and a menu of
//                                      three items (not shown)
//   yz-bench-bare-qt --widgets --title-font
//                                      the same, with the label in the bar's
//                                      title font (all the bar shows, in its
//                                      fonts)
//   yz-bench-bare-qt --launch ADDRESS  the window is one push button that
//                                      starts "xdg-open ADDRESS" when clicked
//                                      (the reference for click to launcher)
//   yz-bench-bare-qt --spawn ADDRESS   the same button, starting it with
//                                      posix_spawnp (the floor of any program
//                                      that starts a launcher); the window
//                                      lies lower, beside the --launch one
//   yz-bench-bare-qt --timers MS,...   the window runs one empty timer per
//                                      interval given (what a Qt program
//                                      pays to wake that often, the floor of
//                                      the idle figures)
//   yz-bench-bare-qt --alternate FILE1 FILE2
//                                      a 97 x 113 picture that a 1 s timer
//                                      loads from FILE1 and FILE2 in turn
//                                      (what a shown window pays to change
//                                      its picture every second)
//   yz-bench-bare-qt --timers MS,... --read FILE
//                                      the first timer reads FILE whole at
//                                      each tick, with QFile (what a program
//                                      pays to read a file that often)
//   yz-bench-bare-qt --timers MS,... --decode FILE
//                                      the same, reading FILE as a picture
//                                      with QImage (what a program pays to
//                                      check that a bitmap is valid that
//                                      often)
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <spawn.h>

#include <vector>

extern char **environ;

namespace {

void Spawn(const QString &address) {
  QByteArray program("xdg-open");
  QByteArray argument = address.toLocal8Bit();
  std::vector<char *> argv{program.data(), argument.data(), nullptr};
  // Left unreaped: a few ended children are all a benchmark run leaves.
  pid_t child = 0;
  posix_spawnp(&child, program.constData(), nullptr, nullptr, argv.data(), environ);
}

void AddWidgetKinds(QWidget &window, bool titleFont) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  window.setFont(font);
  auto *label = new QLabel(QStringLiteral("岩舟搜索 百度"), &window);
  label->setGeometry(8, 0, 200, 16);
  if (titleFont)
    label->setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
  auto *edit = new QLineEdit(&window);
  edit->setGeometry(88, 20, 169, 21);
  auto *engines = new QComboBox(&window);
  engines->setEditable(true);
  engines->addItems({QStringLiteral("百度"), QStringLiteral("google"), QStringLiteral("WiseUut"),
                     QStringLiteral("新浪"), QStringLiteral("网易"), QStringLiteral("搜狐"),
                     QStringLiteral("中文雅虎"), QStringLiteral("雅虎全球"),
                     QStringLiteral("天网搜索"), QStringLiteral("alexa"), QStringLiteral("21CN")});
  engines->setGeometry(8, 20, 73, 21);
  auto *menu = new QMenu(&window);
  menu->addAction(QStringLiteral("最小化"));
  menu->addAction(QStringLiteral("关于岩舟"));
  menu->addAction(QStringLiteral("退出程序"));
  edit->setFocus();
}

void AlternatePictures(QWidget &window, const QStringList &files) {
  window.resize(234, 167);
  auto *picture = new QLabel(&window);
  picture->setScaledContents(true);
  picture->setGeometry(0, 0, 97, 113);
  auto *timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, [picture, files, next = 0]() mutable {
    picture->setPixmap(QPixmap(files.at(next)));
    next = (next + 1) % static_cast<int>(files.size());
  });
  timer->start(1000);
}

void ReadWhole(const QString &fileName) {
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly))
    file.readAll();
}

void Decode(const QString &fileName) {
  QImage picture;
  picture.load(fileName);
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  QWidget window;
  window.resize(350, 50);
  const bool spawn = arguments.size() == 3 && arguments.at(1) == QLatin1String("--spawn");
  if (spawn || (arguments.size() == 3 && arguments.at(1) == QLatin1String("--launch"))) {
    const QString &address = arguments.at(2);
    auto *button = new QPushButton(QStringLiteral("Go"), &window);
    button->setGeometry(0, 0, 350, 50);
    QObject::connect(button, &QPushButton::clicked, [address, spawn] {
      if (spawn)
        Spawn(address);
      else
        QProcess::startDetached(QStringLiteral("xdg-open"), {address});
    });
    if (spawn)
      window.move(0, 300);
  }
  if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--label")) {
    auto *label = new QLabel(QStringLiteral("岩舟搜索 百度"), &window);
    label->setGeometry(8, 16, 334, 20);
  }
  if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--alternate"))
    AlternatePictures(window, arguments.mid(2));
  if (arguments.size() >= 2 && arguments.at(1) == QLatin1String("--widgets")) {
    AddWidgetKinds(window, arguments.contains(QLatin1String("--title-font")));
  }
  if ((arguments.size() == 3 || arguments.size() == 5) && arguments.at(1) == QLatin1String("--timers")) {
    const bool decoding = arguments.size() == 5 && arguments.at(3) == QLatin1String("--decode");
    QString reading = arguments.size() == 5 && (decoding || arguments.at(3) == QLatin1String("--read"))
                          ? arguments.at(4)
                          : QString();
    for (const QString &interval : arguments.at(2).split(QLatin1Char(','))) {
      auto *timer = new QTimer(&window);
      if (reading.isEmpty())
        QObject::connect(timer, &QTimer::timeout, [] {});
      else if (decoding)
        QObject::connect(timer, &QTimer::timeout, [reading] { Decode(reading); });
      else
        QObject::connect(timer, &QTimer::timeout, [reading] { ReadWhole(reading); });
      reading.clear();
      timer->start(interval.toInt());
    }
  }
  window.show();
  return QApplication::exec();
}
