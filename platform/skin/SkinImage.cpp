#include "platform/skin/SkinImage.h"

#include "platform/skin/SkinGraphic.h"
#include "platform/skin/WindowDrag.h"

#include <QMouseEvent>
#include <QPainter>

TSkinImage::TSkinImage(QWidget *parent) : QWidget(parent) {}

void TSkinImage::SetGraphicName(const QString &graphicName) {
  graphicName_ = graphicName;
  update();
}

void TSkinImage::SetClipRect(const QRect &clipRect) {
  clipRect_ = clipRect;
  update();
}

void TSkinImage::SetCenter(bool center) {
  center_ = center;
  update();
}

void TSkinImage::paintEvent(QPaintEvent * /*event*/) {
  if (graphicName_.isEmpty())
    return;
  QPainter painter(this);
  skin::PaintGraphic(painter, this, graphicName_, clipRect_, center_);
}

void TSkinImage::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && windowDrag_)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
