#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/MessageDialog.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace vcl {
namespace {

MessageBoxHook &Hook() {
  static MessageBoxHook hook;
  return hook;
}

void ShowBox(const QString &text, QMessageBox::Icon icon) {
  const QString caption = Application != nullptr ? Application->Title() : QString();
  if (Hook()) {
    Hook()({caption, text, icon});
    return;
  }
  MessageDialog box(icon, caption, text);
  box.setWindowModality(Qt::ApplicationModal);
  // A caption with a close button only, kept above the bar (which stays on
  // top of normal windows).
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  box.adjustSize();
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    box.CentreOn(screen->geometry());
  box.exec();
}

} // namespace

OverrideMessageBox::OverrideMessageBox(MessageBoxHook hook) : ScopedHook(Hook(), std::move(hook)) {}

void ShowMessage(const QString &text) {
  ShowBox(text, QMessageBox::NoIcon);
}

void ShowException(const QString &text) {
  ShowBox(text, QMessageBox::Critical);
}

} // namespace vcl
