#include "platform/picture/qt/QtPicture.h"

#include "platform/picture/BitmapFile.h"

#include <QFile>

#include <algorithm>

namespace picture {

QImage ToImage(const Picture &picture) {
  QImage image(picture.width, picture.height,
               picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull())
    return image;
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    std::copy(row, row + picture.width, reinterpret_cast<QRgb *>(image.scanLine(y)));
  }
  return image;
}

std::filesystem::path FilePath(const QString &fileName) {
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QImage LoadBitmapImage(const QString &fileName) {
  return ToImage(LoadBitmapFile(FilePath(fileName)));
}

} // namespace picture
