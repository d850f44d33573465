#pragma once

// Grabbing what a skin control shows, to compare with the face of its
// picture it should be showing.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// What the widget shows, in device pixels.
inline QImage Pixels(QWidget *widget) {
  QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1);
  return image;
}

// Face `face` of a strip of faces side by side, each `size` big, in the
// strip's own pixels.
inline QImage StripFace(const QImage &strip, int face, QSize size) {
  return strip.copy(QRect(QPoint(face * size.width(), 0), size))
      .convertToFormat(QImage::Format_RGB32);
}
