// A stand-in client for the end-to-end harness's own tests: a borderless,
// always-on-top 350 x 50 strip with a line edit, dragged by its bare area
// through the window manager's move where one is offered and by itself
// otherwise. It prints "text:<utf-8>" whenever the edit's text changes.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

class Strip : public QWidget {
public:
  Strip() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("岩舟探针"));
    setFixedSize(350, 50);
    move(208, 99);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    setPalette(colours);
    auto *edit = new QLineEdit(this);
    edit->setGeometry(88, 20, 169, 21);
    connect(edit, &QLineEdit::textChanged, [](const QString &text) {
      std::printf("text:%s\n", text.toUtf8().constData());
      std::fflush(stdout);
    });
    edit->setFocus();
  }

protected:
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton)
      return;
    ownMove_ = !windowHandle()->startSystemMove();
    grabOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }

  void mouseMoveEvent(QMouseEvent *event) override {
    if (ownMove_ && (event->buttons() & Qt::LeftButton))
      move(event->globalPosition().toPoint() - grabOffset_);
  }

  void mouseReleaseEvent(QMouseEvent *) override { ownMove_ = false; }

private:
  bool ownMove_ = false;
  QPoint grabOffset_;
};

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  Strip strip;
  strip.show();
  return QApplication::exec();
}
