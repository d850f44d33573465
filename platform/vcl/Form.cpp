#include "Form.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QMetaMethod>
#include <QPalette>
#include <QVariant>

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
  if (left.isValid() && top.isValid())
    move(left.toInt(), top.toInt());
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
