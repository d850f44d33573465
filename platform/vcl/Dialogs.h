#pragma once

#include "platform/base/ScopedHook.h"

#include <QMessageBox>
#include <QString>

#include <functional>

namespace vcl {

// The simple message box: no icon, one OK button, the application's title
// as caption, centred on the screen, modal.
void ShowMessage(const QString &text);

// The exception report: the same box with a stop icon.
void ShowException(const QString &text);

// What a message box would have shown.
struct MessageBoxShown {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};
using MessageBoxHook = std::function<void(const MessageBoxShown &)>;

// For tests: the hook receives each message box instead of its being shown
// while the guard lives, so no test waits on a modal dialog. An empty hook
// means real boxes.
class OverrideMessageBox : ScopedHook<MessageBoxHook> {
public:
  explicit OverrideMessageBox(MessageBoxHook hook);
};

} // namespace vcl
