#pragma once

#include <QByteArrayView>
#include <QImage>

namespace skin {

// The skin's graphics are Windows bitmaps of 24 bits a pixel, uncompressed
// (BITMAPINFOHEADER, BI_RGB), rows bottom-up or top-down. Such a file is
// made straight into a Format_RGB32 picture here, one pass over its rows;
// a null image means the bytes are not such a bitmap (another kind, a size
// beyond the limits, or pixel data the file does not hold in full), and the
// caller reads them the general way.
QImage DecodeSkinBitmap(QByteArrayView bytes);

} // namespace skin
