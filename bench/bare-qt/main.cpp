// The reference for the bar's start-up, memory and idle figures: the least a
// Qt 6 Widgets program does to show one empty 350 x 50 window.
//
//   yz-bench-bare-qt                   one empty window
//   yz-bench-bare-qt --label           the window shows one line of Chinese
//                                      text, as the bar does (the toolkit's
//                                      font and text shaping cost)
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
//   yz-bench-bare-qt --timers MS,... --read FILE
//                                      the first timer reads FILE whole at
//                                      each tick, with QFile (what a program
//                                      pays to read a file that often)
#include <QApplication>
#include <QFile>
#include <QLabel>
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

void ReadWhole(const QString &fileName) {
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly))
    file.readAll();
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
  if ((arguments.size() == 3 || arguments.size() == 5) && arguments.at(1) == QLatin1String("--timers")) {
    QString reading = arguments.size() == 5 && arguments.at(3) == QLatin1String("--read") ? arguments.at(4)
                                                                                            : QString();
    for (const QString &interval : arguments.at(2).split(QLatin1Char(','))) {
      auto *timer = new QTimer(&window);
      if (reading.isEmpty())
        QObject::connect(timer, &QTimer::timeout, [] {});
      else
        QObject::connect(timer, &QTimer::timeout, [reading] { ReadWhole(reading); });
      reading.clear();
      timer->start(interval.toInt());
    }
  }
  window.show();
  return QApplication::exec();
}
