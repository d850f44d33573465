#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace vcl {

// The simple message box: no icon, one OK button, the application's title
// as caption, centred on the screen, modal.
void ShowMessage(const QString &text);

// The exception report: the same box with a stop icon.
void ShowException(const QString &text);

// What a message box would have shown. A test installs a hook that receives
// it instead of a box being shown, so no test waits on a modal dialog.
struct MessageBoxShown {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};
using MessageBoxHook = std::function<void(const MessageBoxShown &)>;
void SetMessageBoxHook(MessageBoxHook hook);

} // namespace vcl
