#pragma once

#include "platform/picture/Picture.h"

#include <span>

namespace picture {

// Largest width and height DecodeJpeg accepts; larger images are refused
// before any pixel memory is allocated.
inline constexpr int kMaxJpegSide = 8192;

// Decodes a JPEG image with libjpeg into an opaque picture (greyscale and
// CMYK images are converted to RGB).
// Anything libjpeg cannot decode cleanly, including data that merely draws a
// warning (a truncated file, corrupt entropy data), throws vcl::EInvalidGraphic
// whose message starts with "JPEG image is not valid: ". libjpeg never writes
// to stderr and never ends the process.
Picture DecodeJpeg(std::span<const unsigned char> data);

} // namespace picture
