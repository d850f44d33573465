#pragma once

#include <QImage>

#include <span>

namespace about {

// Largest width and height DecodeJpeg accepts; larger images are refused
// before any pixel memory is allocated.
inline constexpr int kMaxJpegSide = 8192;

// Decodes a JPEG image with libjpeg. Greyscale images come back as
// Format_Grayscale8, colour ones as Format_RGB888 (CMYK is converted to RGB).
// Anything libjpeg cannot decode cleanly, including data that merely draws a
// warning (a truncated file, corrupt entropy data), throws vcl::EInvalidGraphic
// whose message starts with "JPEG image is not valid: ". libjpeg never writes
// to stderr and never ends the process.
QImage DecodeJpeg(std::span<const unsigned char> data);

} // namespace about
