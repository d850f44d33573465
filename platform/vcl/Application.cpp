#include "platform/vcl/Application.h"

#include "platform/base/Handlers.h"
#include "platform/picture/qt/QtPicture.h"
#include "platform/user/Icons.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

#include <QIcon>
#include <QPixmap>
#include <QResource>
#include <QWindow>

#include <exception>

namespace vcl {
namespace {

// The program's icon in the sizes taskbars and window lists ask for, up to
// its 64 x 64 main size. The window system is handed every size when a
// window is made, so all are decoded at start: from bitmaps, by the
// program's own decoder.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    const QString stored = QStringLiteral(":/icons/yanzhou-search-%1.bmp").arg(size);
    // A program built without the icon's resources (a widget test) has none.
    if (QResource(stored).isValid())
      icon.addPixmap(QPixmap::fromImage(picture::DecodeStoredBitmap(stored)));
  }
  return icon;
}

} // namespace

TApplication *Application = nullptr;

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
  Application = this;
}

TApplication::~TApplication() {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    delete *it;
  Application = nullptr;
}

void TApplication::Initialize() {
  // The main form's closing ends the program, whatever other window is open.
  setQuitOnLastWindowClosed(false);
  setApplicationName(QStringLiteral("yanzhou-search"));
  setDesktopFileName(QStringLiteral("yanzhou-search"));
  setWindowIcon(ProgramIcon());
  exceptionReport_.emplace(
      [](const std::string &text) { ShowException(QString::fromStdString(text)); });
}

void TApplication::SetTitle(const QString &title) {
  title_ = title;
  // The main form carries the taskbar entry, so it shows the title there.
  if (mainForm_ != nullptr)
    mainForm_->setWindowTitle(title_);
}

void TApplication::Adopt(TForm *form) {
  forms_.push_back(form);
  if (mainForm_ == nullptr) {
    mainForm_ = form;
    form->setWindowTitle(title_);
    connect(form, &TForm::Closed, this, &QCoreApplication::quit, Qt::QueuedConnection);
  }
}

int TApplication::Run() {
  if (mainForm_ != nullptr)
    mainForm_->show();
  return exec();
}

void TApplication::Minimize() {
  if (mainForm_ != nullptr)
    mainForm_->showMinimized();
}

void TApplication::Restore() {
  if (mainForm_ == nullptr)
    return;
  mainForm_->ShowInFront();
}

WId TApplication::Handle() const {
  return mainForm_ != nullptr ? mainForm_->winId() : 0;
}

std::uint32_t TApplication::IconHandle() {
  if (iconHandle_ == 0)
    iconHandle_ = user::AddIcon(Icon());
  return iconHandle_;
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  bool handled = false;
  RunHandler([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

} // namespace vcl
