#pragma once

#include "platform/picture/BitmapDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace about {

using picture::kInvalidBitmapMessage;
using picture::kMaxBitmapPixels;
using picture::kMaxBitmapSide;

// picture::DecodeBitmap, as the picture Qt shows.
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
