#include "SkinLabel.h"

#include "WindowDrag.h"

#include <QMouseEvent>
#include <QPainter>

TSkinLabel::TSkinLabel(QWidget *parent) : QWidget(parent) {}

void TSkinLabel::setCaption(const QString &caption) {
  m_caption = caption;
  updateGeometry();
  update();
}

void TSkinLabel::setColor(const QColor &color) {
  m_color = color;
  update();
}

QSize TSkinLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return {metrics.horizontalAdvance(m_caption), metrics.height()};
}

void TSkinLabel::paintEvent(QPaintEvent * /*event*/) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(m_color);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}

void TSkinLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && m_windowDrag)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
