#include "Form.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QMetaMethod>
#include <QPalette>
#include <QVariant>
#include <QGuiApplication>
#include <QMoveEvent>

#include <utility>

namespace vcl {

TForm::TForm(QWidget *parent) : QWidget(parent) {}

void TForm::SetTop(int top) {
  move(Left(), top);
}

void TForm::Load() {
  const QString border = property("BorderStyle").toString();
  Qt::WindowFlags flags = Qt::Window;
  if (border == QLatin1String("bsNone"))
    flags |= Qt::FramelessWindowHint;
  else if (border == QLatin1String("bsDialog"))
    flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  if (property("FormStyle").toString() == QLatin1String("fsStayOnTop"))
    flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);

  const QString color = property("Color").toString();
  if (color == QLatin1String("clWindow") || color == QLatin1String("clBtnFace")) {
    setBackgroundRole(color == QLatin1String("clWindow") ? QPalette::Base : QPalette::Button);
    setAutoFillBackground(true);
  }

  for (QObject *child : findChildren<QObject *>()) {
    if (child->metaObject()->indexOfMethod("Loaded()") >= 0)
      QMetaObject::invokeMethod(child, "Loaded", Qt::DirectConnection);
  }
  // Neither kind can be resized; saying so in the size hints also keeps a
  // tiling window manager from stretching the window over its tile.
  if (border == QLatin1String("bsDialog") || border == QLatin1String("bsNone"))
    setFixedSize(size());

  const QVariant left = property("Left");
  const QVariant top = property("Top");
  if (left.isValid() && top.isValid()) {
    move(left.toInt(), top.toInt());
    declaredPosition_ = pos();
  }
}

void TForm::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  // Some window managers place a new window by its frame and then drop the
  // frame (i3 for a window without decorations), leaving the window off its
  // place: the first move after showing, unless the user is dragging, is
  // answered by asking once for the declared place, and what comes is taken.
  if (!declaredPosition_ || !isVisible())
    return;
  const QPoint declared = *std::exchange(declaredPosition_, std::nullopt);
  if (pos() != declared && QGuiApplication::mouseButtons() == Qt::NoButton)
    move(declared);
}

void TForm::closeEvent(QCloseEvent *event) {
  QWidget::closeEvent(event);
  if (event->isAccepted())
    emit Closed();
}

void TForm::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  CMMouseEnter();
}

void TForm::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  CMMouseLeave();
}

} // namespace vcl
