/*
 * Turns decoded bitmaps into QImage, from a file on disk or a Qt path. Both loaders finish in
 * ToImage and let the decoder's exceptions through.
 */
#include "platform/picture/qt/QtPicture.h"

#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/BitmapFile.h"

#include <QByteArray>
#include <QFile>
#include <QResource>

#include <algorithm>
#include <cstddef>
#include <span>

namespace picture {

QImage ToImage(const Picture &picture) {
  QImage image(picture.width, picture.height,
               picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Null for an empty picture or a failed allocation: no rows to fill.
  if (image.isNull())
    return image;
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    // Pixels are already 0xAARRGGBB, the layout of QRgb, so rows copy unchanged.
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

QImage DecodeStoredBitmap(const QString &path) {
  const QResource stored(path);
  QByteArray copied;
  // Only a view: stored or copied owns the bytes and must outlive the decoding.
  std::span<const unsigned char> bytes;
  if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression) {
    bytes = std::span(stored.data(), static_cast<std::size_t>(stored.size()));
  } else {
    QFile file(path);
    // If opening fails, copied stays empty and DecodeBitmap throws EInvalidGraphic.
    if (file.open(QIODevice::ReadOnly))
      copied = file.readAll();
    bytes = std::span(reinterpret_cast<const unsigned char *>(copied.constData()),
                      static_cast<std::size_t>(copied.size()));
  }
  return ToImage(DecodeBitmap(bytes));
}

} // namespace picture
