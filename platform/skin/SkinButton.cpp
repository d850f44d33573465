#include "platform/skin/SkinButton.h"

#include "platform/base/Handlers.h"
#include "platform/skin/SkinGraphic.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Screen readers see a push button named by its hint, which they can press.
class SkinButtonAccessible : public QAccessibleWidget {
public:
  explicit SkinButtonAccessible(TSkinButton *button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Button()->Face() == TSkinButton::PressedFace;
    return state;
  }

  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }

  void doAction(const QString &actionName) override {
    if (actionName != pressAction()) {
      QAccessibleWidget::doAction(actionName);
      return;
    }
    if (Button()->isEnabled())
      vcl::RunHandler([this] { emit Button()->clicked(); });
  }

private:
  TSkinButton *Button() const { return static_cast<TSkinButton *>(widget()); }
};

QAccessibleInterface *SkinButtonInterface(const QString &className, QObject *object) {
  auto *button = qobject_cast<TSkinButton *>(object);
  if (button == nullptr || className != QLatin1String(TSkinButton::staticMetaObject.className()))
    return nullptr;
  return new SkinButtonAccessible(button);
}

} // namespace

TSkinButton::TSkinButton(QWidget *parent) : QWidget(parent) {
  static const bool accessible = (QAccessible::installFactory(SkinButtonInterface), true);
  Q_UNUSED(accessible)
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
}

void TSkinButton::SetGraphicName(const QString &graphicName) {
  graphicName_ = graphicName;
  update();
}

void TSkinButton::SetClipRect(const QRect &clipRect) {
  clipRect_ = clipRect;
  update();
}

void TSkinButton::SetDown(bool down) {
  down_ = down;
  update();
}

int TSkinButton::Face() const {
  if (!isEnabled())
    return down_ ? DisabledDownFace : DisabledFace;
  if (down_ || pressed_)
    return PressedFace;
  if (pointerOver_)
    return HotFace;
  return NormalFace;
}

bool TSkinButton::event(QEvent *event) {
  if (event->type() == QEvent::Hide) {
    // Whatever the pointer did meanwhile, the button comes back untouched.
    pressed_ = false;
    pointerOver_ = false;
  } else if (event->type() == QEvent::ToolTipChange) {
    // Screen readers read the hint unless the button was given a name.
    if (accessibleName().isEmpty() || accessibleName() == hintName_) {
      hintName_ = toolTip();
      setAccessibleName(hintName_);
    }
  }
  return QWidget::event(event);
}

void TSkinButton::paintEvent(QPaintEvent * /*event*/) {
  if (graphicName_.isEmpty())
    return;
  QPainter painter(this);
  const QRect strip = clipRect_;
  const QRect face(strip.x() + Face() * width(), strip.y(), width(),
                   strip.isEmpty() ? height() : qMin(height(), strip.height()));
  skin::PaintGraphic(painter, this, graphicName_, face, false);
}

void TSkinButton::mousePressEvent(QMouseEvent *event) {
  // Taken whatever the button, so that a press here never reaches the
  // surface below and drags the window.
  event->accept();
  if (event->button() != Qt::LeftButton)
    return;
  pressed_ = true;
  SetPointerOver(rect().contains(event->position().toPoint()));
  update();
}

void TSkinButton::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  SetPointerOver(rect().contains(event->position().toPoint()));
}

void TSkinButton::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !pressed_)
    return;
  pressed_ = false;
  SetPointerOver(rect().contains(event->position().toPoint()));
  update();
  if (pointerOver_)
    vcl::RunHandler([&] { emit clicked(); });
}

void TSkinButton::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  SetPointerOver(true);
}

void TSkinButton::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  SetPointerOver(false);
}

void TSkinButton::changeEvent(QEvent *event) {
  if (event->type() == QEvent::EnabledChange) {
    pressed_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

void TSkinButton::SetPointerOver(bool over) {
  if (over == pointerOver_)
    return;
  pointerOver_ = over;
  update();
}
