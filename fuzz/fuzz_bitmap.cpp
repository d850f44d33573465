// Feeds arbitrary bytes to the bitmap decoder behind the about window's logo
// files: it must return a picture or throw EInvalidGraphic, nothing else.
#include "about/BitmapFile.h"
#include "platform/vcl/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  try {
    const QImage image = about::DecodeBitmap(bytes);
    if (image.isNull() || image.width() > about::kMaxBitmapSide ||
        image.height() > about::kMaxBitmapSide)
      __builtin_trap();
    // The whole picture must be there for the picture box to paint.
    static_cast<void>(image.pixel(image.width() - 1, image.height() - 1));
  } catch (const vcl::EInvalidGraphic &) {
  }
  return 0;
}
