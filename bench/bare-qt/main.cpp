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
//   yz-bench-bare-qt --timers MS,...   the window runs one empty timer per
//                                      interval given (what a Qt program
//                                      pays to wake that often, the floor of
//                                      the idle figures)
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  QWidget window;
  window.resize(350, 50);
  if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--launch")) {
    const QString &address = arguments.at(2);
    auto *button = new QPushButton(QStringLiteral("Go"), &window);
    button->setGeometry(0, 0, 350, 50);
    QObject::connect(button, &QPushButton::clicked,
                     [address] { QProcess::startDetached(QStringLiteral("xdg-open"), {address}); });
  }
  if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--label")) {
    auto *label = new QLabel(QStringLiteral("岩舟搜索 百度"), &window);
    label->setGeometry(8, 16, 334, 20);
  }
  if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--timers")) {
    for (const QString &interval : arguments.at(2).split(QLatin1Char(','))) {
      auto *timer = new QTimer(&window);
      QObject::connect(timer, &QTimer::timeout, [] {});
      timer->start(interval.toInt());
    }
  }
  window.show();
  return QApplication::exec();
}
