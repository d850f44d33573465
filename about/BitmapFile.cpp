#include "about/BitmapFile.h"

#include "about/BitmapFileAccess.h"
#include "platform/picture/QtPicture.h"

#include <cstddef>
#include <span>

#include <sys/stat.h>

namespace about {
namespace {

QByteArray ReadWholeFile(const QString &fileName) {
  struct stat status {};
  return ReadOpenedBitmapFile(OpenBitmapFile(fileName), fileName, status);
}

} // namespace

QImage DecodeBitmap(const QByteArray &bytes) {
  return picture::ToImage(picture::DecodeBitmap(
      std::span(reinterpret_cast<const unsigned char *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()))));
}

QImage LoadBitmapFile(const QString &fileName) {
  return DecodeBitmap(ReadWholeFile(fileName));
}

QByteArray ReadBitmapFile(const QString &fileName) {
  return ReadWholeFile(fileName);
}

} // namespace about
