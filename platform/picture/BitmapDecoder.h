#pragma once

#include "platform/picture/Picture.h"

#include <cstdint>
#include <span>

namespace picture {

// Largest bitmap DecodeBitmap accepts, checked against the declared size
// before anything is allocated or decoded: a logo for a picture box of about
// 100 x 100 pixels, or a skin strip, with room for a dense screen. Each side
// at most 2048 pixels and at most 1 Mi pixels in all (4 MiB decoded).
inline constexpr int kMaxBitmapSide = 2048;
inline constexpr std::int64_t kMaxBitmapPixels = 1024LL * 1024;

// The text of the exception for bytes that hold no valid bitmap.
inline constexpr const char *kInvalidBitmapMessage = "Bitmap image is not valid";

// Decodes the bytes of a Windows bitmap file (".bmp": uncompressed 1, 4, 8,
// 16, 24 or 32 bits per pixel, bit fields, RLE4 and RLE8; Windows 3 to 5 and
// OS/2 headers). The headers are checked first: a declared size beyond the
// limits above, pixel data that the bytes do not hold in full, and anything
// that is not a bitmap throw vcl::EInvalidGraphic(kInvalidBitmapMessage).
// Pixels a run-length bitmap skips, and palette indices past the palette,
// take colour 0 and black. Only bit fields with an alpha mask give alpha.
Picture DecodeBitmap(std::span<const unsigned char> bytes);

} // namespace picture
