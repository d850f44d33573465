// Feeds arbitrary bytes to the JPEG decoder of the about window's logo: it
// must return a picture or throw EInvalidGraphic, nothing else.
#include "about/JpegDecoder.h"
#include "platform/vcl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  try {
    const QImage image = about::DecodeJpeg(std::span<const unsigned char>(data, size));
    if (image.isNull() || image.width() > about::kMaxJpegSide ||
        image.height() > about::kMaxJpegSide)
      __builtin_trap();
  } catch (const vcl::EInvalidGraphic &) {
  }
  return 0;
}
