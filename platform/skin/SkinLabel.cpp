#include "platform/skin/SkinLabel.h"

#include "platform/skin/WindowDrag.h"

#include <QMouseEvent>
#include <QPainter>

TSkinLabel::TSkinLabel(QWidget *parent) : QWidget(parent) {}

void TSkinLabel::SetCaption(const QString &caption) {
  caption_ = caption;
  updateGeometry();
  update();
}

void TSkinLabel::SetColor(const QColor &color) {
  color_ = color;
  update();
}

QSize TSkinLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return {metrics.horizontalAdvance(caption_), metrics.height()};
}

void TSkinLabel::paintEvent(QPaintEvent * /*event*/) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(color_);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

void TSkinLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && windowDrag_)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
