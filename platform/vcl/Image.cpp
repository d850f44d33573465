#include "Image.h"

#include "Exceptions.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include <utility>

namespace vcl {
namespace {

QHash<QString, TImage::FileFormat> &FileFormats() {
  static QHash<QString, TImage::FileFormat> formats;
  return formats;
}

} // namespace

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::RegisterFileFormat(const QString &extension, FileFormat reader) {
  FileFormats().insert(extension.toLower(), std::move(reader));
}

QImage TImage::ReadPictureFile(const QString &fileName) {
  const QString extension = QFileInfo(fileName).suffix();
  const auto format = FileFormats().constFind(extension.toLower());
  if (format == FileFormats().cend() || !*format)
    throw EInvalidGraphic("Unknown picture file extension (." + extension.toStdString() + ")");
  return (*format)(fileName);
}

void TImage::SetPicture(const QImage &picture) {
  picture_ = picture;
  update();
}

void TImage::LoadFromFile(const QString &fileName) {
  SetPicture(ReadPictureFile(fileName));
}

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void TImage::paintEvent(QPaintEvent * /*event*/) {
  if (picture_.isNull())
    return;
  QPainter painter(this);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture_);
  } else {
    painter.drawImage(QPoint(0, 0), picture_);
  }
}

} // namespace vcl
