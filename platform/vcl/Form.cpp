#include "platform/vcl/Form.h"

#include "platform/vcl/CaretBlink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QMetaMethod>
#include <QMoveEvent>
#include <QPalette>
#include <QScreen>
#include <QVariant>

namespace vcl {

namespace {

// Lets the children of `parent` that meet `visible` (in the window's
// coordinates) repaint, and stops those that do not, with all they hold.
void PaintOnlyWhatCanBeSeen(QWidget *parent, QWidget *window, const QRect &visible) {
  for (QObject *object : parent->children()) {
    auto *child = qobject_cast<QWidget *>(object);
    if (child == nullptr || child->isWindow())
      continue;
    const bool seen = QRect(child->mapTo(window, QPoint(0, 0)), child->size()).intersects(visible);
    if (child->updatesEnabled() != seen)
      child->setUpdatesEnabled(seen); // enabling repaints the child
    if (seen)
      PaintOnlyWhatCanBeSeen(child, window, visible);
  }
}

} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent) {}

void TForm::ShowInFront() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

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

void TForm::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  if (!isWindow() || screen() == nullptr)
    return;
  const QRect screens = screen()->virtualGeometry();
  PaintOnlyWhatCanBeSeen(this, this, screens.translated(-geometry().topLeft()));
  const QWidget *focus = QApplication::focusWidget();
  if (focus != nullptr && focus->window() == this)
    PauseCaretBlink(!focus->updatesEnabled());
}

} // namespace vcl
