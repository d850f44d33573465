#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace about {

// Largest bitmap DecodeBitmap accepts, checked against the declared size
// before anything is allocated or decoded: a logo for a picture box of about
// 100 x 100 pixels, with room for a dense screen. Each side at most 2048
// pixels and at most 1 Mi pixels in all (4 MiB decoded).
inline constexpr int kMaxBitmapSide = 2048;
inline constexpr qint64 kMaxBitmapPixels = 1024LL * 1024;

// The text of the exception for a file that opened but holds no valid bitmap.
inline constexpr const char *kInvalidBitmapMessage = "Bitmap image is not valid";

// Decodes the bytes of a Windows bitmap file (".bmp": uncompressed 1, 4, 8,
// 16, 24 or 32 bits per pixel, bit fields, RLE4 and RLE8). The headers are
// checked first: a declared size beyond the limits above, pixel data that
// the file does not hold in full, and anything that is not a bitmap throw
// vcl::EInvalidGraphic(kInvalidBitmapMessage). Run-length data is read
// through once before the picture is made, so data that ends early costs no
// more than its own length. Pixels a run-length bitmap skips take colour 0.
// Palette images come back as Format_RGB32, others as Format_RGB32 or
// Format_ARGB32.
QImage DecodeBitmap(const QByteArray &bytes);

// What the picture box does to load a ".bmp" file: reads the file whole and
// decodes it with DecodeBitmap. A relative name is looked up in the current
// directory. A file that cannot be opened or read (missing, no permission, a
// directory) throws vcl::EFOpenError with the text
//   Cannot open file "<absolute, cleaned file name>". <strerror text>
// and a file that opened but holds no valid bitmap (including one that is not
// a regular file, or one too large to be a bitmap within the limits) throws
// vcl::EInvalidGraphic(kInvalidBitmapMessage).
QImage LoadBitmapFile(const QString &fileName);

// The reading half of LoadBitmapFile: the file's bytes, with the same
// exceptions for a file that cannot be opened or read or is no regular file
// of a bitmap's size. LoadBitmapFile(name) is DecodeBitmap(ReadBitmapFile(name)).
QByteArray ReadBitmapFile(const QString &fileName);

} // namespace about
