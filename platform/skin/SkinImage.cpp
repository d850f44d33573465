#include "SkinImage.h"

#include "SkinGraphic.h"
#include "WindowDrag.h"

#include <QMouseEvent>
#include <QPainter>

TSkinImage::TSkinImage(QWidget *parent) : QWidget(parent) {}

void TSkinImage::setGraphicName(const QString &graphicName) {
  m_graphicName = graphicName;
  update();
}

void TSkinImage::setClipRect(const QRect &clipRect) {
  m_clipRect = clipRect;
  update();
}

void TSkinImage::setCenter(bool center) {
  m_center = center;
  update();
}

void TSkinImage::paintEvent(QPaintEvent * /*event*/) {
  if (m_graphicName.isEmpty())
    return;
  QPainter painter(this);
  skin::PaintGraphic(painter, this, m_graphicName, m_clipRect, m_center);
}

void TSkinImage::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && m_windowDrag)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
