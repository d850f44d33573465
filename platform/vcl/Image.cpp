#include "platform/vcl/Image.h"

#include "platform/base/Exceptions.h"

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

void TImage::RegisterFileFormat(const QString &extension, const FileFormat &reader) {
  FileFormats().insert(extension.toLower(), reader);
}

QImage TImage::ReadPictureFile(const QString &fileName) {
  const QString extension = QFileInfo(fileName).suffix();
  const auto format = FileFormats().constFind(extension.toLower());
  if (format == FileFormats().cend() || !*format)
    throw EInvalidGraphic("Unknown picture file extension (." + extension.toStdString() + ")");
  return (*format)(fileName);
}

const QImage &TImage::Picture() const {
  if (make_) {
    const PictureMaker make = std::exchange(make_, {});
    picture_ = make();
  }
  return picture_;
}

void TImage::SetPicture(const QImage &picture) {
  make_ = {};
  picture_ = picture;
  update();
}

void TImage::SetPicture(PictureMaker make) {
  picture_ = QImage();
  make_ = std::move(make);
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
  const QImage &picture = Picture();
  if (picture.isNull())
    return;
  QPainter painter(this);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture);
  } else {
    painter.drawImage(QPoint(0, 0), picture);
  }
}

} // namespace vcl
