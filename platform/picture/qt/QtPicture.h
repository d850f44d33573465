#pragma once

#include "platform/picture/Picture.h"

#include <QImage>
#include <QString>

#include <filesystem>

namespace picture {

// The decoded picture as Qt shows it: Format_ARGB32 when it has alpha,
// Format_RGB32 otherwise.
QImage ToImage(const Picture &picture);

// A file name of Qt's as the file system spells it.
std::filesystem::path FilePath(const QString &fileName);

// LoadBitmapFile, as a picture Qt shows, with its exceptions.
QImage LoadBitmapImage(const QString &fileName);

// The bitmap at a path of Qt's (a resource, read in place when it is stored
// uncompressed, or a file), decoded by DecodeBitmap, with its exceptions. A
// file that cannot be read is decoded as no bytes.
QImage DecodeStoredBitmap(const QString &path);

} // namespace picture
