#pragma once

#include <QImage>

namespace about {

// Where the built-in logo, a 128 x 128 colour JPEG, is stored.
inline constexpr const char *kBuiltInLogoPath = ":/about/logo.jpg";

// The picture Image1 holds when the about window is created: the built-in
// logo decoded with picture::DecodeJpeg. Throws vcl::EInvalidGraphic if the stored
// logo is missing or damaged.
QImage BuiltInLogo();

} // namespace about
