// Feeds arbitrary bytes to the bitmap decoder behind the skin and the about
// window's logo files: it must return a whole picture or throw
// EInvalidGraphic, nothing else.
#include "platform/base/Exceptions.h"
#include "platform/picture/BitmapDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  try {
    const picture::Picture decoded = picture::DecodeBitmap(std::span(data, size));
    if (decoded.width <= 0 || decoded.height <= 0 || decoded.width > picture::kMaxBitmapSide ||
        decoded.height > picture::kMaxBitmapSide ||
        decoded.pixels.size() != std::size_t(decoded.width) * std::size_t(decoded.height))
      __builtin_trap();
  } catch (const vcl::EInvalidGraphic &) {
  }
  return 0;
}
