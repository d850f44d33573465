#include "about/BitmapFile.h"

#include "about/BitmapFileAccess.h"
#include "platform/vcl/Exceptions.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>
#include <QtEndian>

#include <cstdlib>

#include <sys/stat.h>

namespace about {
namespace {

constexpr qint64 kFileHeaderSize = 14;

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void Invalid() {
  throw vcl::EInvalidGraphic(kInvalidBitmapMessage);
}

// Bounds-checked little-endian reads from the file's bytes.
class Reader {
public:
  explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}
  qint64 Size() const { return bytes_.size(); }
  bool Holds(qint64 at, qint64 count) const {
    return at >= 0 && count >= 0 && at <= Size() && count <= Size() - at;
  }
  quint8 U8(qint64 at) const { return static_cast<quint8>(At(at, 1)[0]); }
  quint16 U16(qint64 at) const { return qFromLittleEndian<quint16>(At(at, 2)); }
  qint16 I16(qint64 at) const { return qFromLittleEndian<qint16>(At(at, 2)); }
  quint32 U32(qint64 at) const { return qFromLittleEndian<quint32>(At(at, 4)); }
  qint32 I32(qint64 at) const { return qFromLittleEndian<qint32>(At(at, 4)); }

private:
  const char *At(qint64 at, qint64 count) const {
    if (!Holds(at, count))
      Invalid();
    return bytes_.constData() + at;
  }
  const QByteArray &bytes_;
};

struct Layout {
  qint64 width = 0;
  qint64 height = 0; // rows, whatever the row order
  bool topDown = false;
  int bitsPerPixel = 0;
  quint32 compression = kRgb;
  qint64 paletteOffset = 0;
  qint64 colours = 0; // palette entries, 4 bytes each (3 with the OS/2 1.x header)
  qint64 pixelOffset = 0;
};

bool KnownInfoHeaderSize(quint32 size) {
  switch (size) {
  case 12:  // OS/2 1.x core header
  case 40:  // Windows 3
  case 52:  // with RGB masks
  case 56:  // with RGBA masks
  case 64:  // OS/2 2.x
  case 108: // Windows 95 (V4)
  case 124: // Windows 98 (V5)
    return true;
  default:
    return false;
  }
}

bool KnownEncoding(quint32 compression, int bits) {
  switch (compression) {
  case kRgb:
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  case kRle8:
    return bits == 8;
  case kRle4:
    return bits == 4;
  case kBitFields:
    return bits == 16 || bits == 32;
  default:
    return false;
  }
}

// Reads and checks the headers: a known layout, a size within the limits and
// the pixel data starting after the palette, inside the file.
Layout ReadLayout(const Reader &in) {
  if (in.U8(0) != 'B' || in.U8(1) != 'M')
    Invalid();
  const quint32 infoSize = in.U32(kFileHeaderSize);
  if (!KnownInfoHeaderSize(infoSize) || !in.Holds(kFileHeaderSize, infoSize))
    Invalid();

  Layout layout;
  quint32 planes = 0;
  quint32 coloursUsed = 0;
  qint64 paletteEntrySize = 4;
  qint64 height = 0;
  if (infoSize == 12) {
    layout.width = in.I16(18);
    height = in.I16(20);
    planes = in.U16(22);
    layout.bitsPerPixel = in.U16(24);
    paletteEntrySize = 3;
  } else {
    layout.width = in.I32(18);
    height = in.I32(22);
    planes = in.U16(26);
    layout.bitsPerPixel = in.U16(28);
    layout.compression = in.U32(30);
    coloursUsed = in.U32(46);
  }
  layout.topDown = height < 0;
  layout.height = std::abs(height);
  if (planes != 1 || !KnownEncoding(layout.compression, layout.bitsPerPixel))
    Invalid();
  if (layout.width <= 0 || layout.height == 0 || layout.width > kMaxBitmapSide ||
      layout.height > kMaxBitmapSide || layout.width * layout.height > kMaxBitmapPixels)
    Invalid();
  const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
  if (runLength && layout.topDown)
    Invalid();

  layout.paletteOffset = kFileHeaderSize + infoSize;
  if (layout.compression == kBitFields && infoSize == 40)
    layout.paletteOffset += qint64{3} * 4; // the masks come first
  if (layout.bitsPerPixel <= 8) {
    const qint64 possible = qint64{1} << layout.bitsPerPixel;
    layout.colours = coloursUsed != 0 ? coloursUsed : possible;
    if (layout.colours > possible)
      Invalid();
  }
  const qint64 tablesEnd = layout.paletteOffset + layout.colours * paletteEntrySize;
  layout.pixelOffset = in.U32(10);
  if (layout.pixelOffset < tablesEnd || layout.pixelOffset > in.Size())
    Invalid();
  return layout;
}

// Qt's reader leaves the pixels a run-length bitmap skips (by a delta, an
// early end of line or end of bitmap) uninitialised, and takes data cut short
// for a whole picture; so these bitmaps are decoded here. Skipped pixels take
// colour 0; data that ends before its end-of-bitmap code and before the last
// row is refused.
//
// Walks the codes from the pixel data's start, calling put(x, row, index) for
// each pixel a code sets when Paint is true (rows counted from the bottom;
// x may lie beyond the width, where nothing is drawn). Throws for data that
// ends early, so a walk without painting checks the data at the cost of
// reading it once.
template <bool Paint, typename Put>
void WalkRunLength(const Reader &in, const Layout &layout, const Put &put) {
  const bool fourBit = layout.compression == kRle4;
  const auto pixel = [fourBit](quint8 byte, int i) {
    return fourBit ? static_cast<quint8>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
  };
  qint64 x = 0;
  qint64 row = 0;
  qint64 at = layout.pixelOffset;
  while (row < layout.height) {
    if (!in.Holds(at, 2))
      Invalid();
    const quint8 count = in.U8(at);
    const quint8 code = in.U8(at + 1);
    at += 2;
    if (count != 0) { // count pixels of one value, or of a nibble pair in turn
      if constexpr (Paint)
        for (int i = 0; i < count; ++i)
          put(x + i, row, pixel(code, i));
      x += count;
    } else if (code == 0) { // end of line
      x = 0;
      ++row;
    } else if (code == 1) { // end of bitmap
      return;
    } else if (code == 2) { // delta: right, then up
      if (!in.Holds(at, 2))
        Invalid();
      x += in.U8(at);
      row += in.U8(at + 1);
      at += 2;
    } else { // code literal pixels, padded to a 16-bit boundary
      const qint64 bytes = fourBit ? (code + 1) / 2 : code;
      if (!in.Holds(at, bytes + (bytes & 1)))
        Invalid();
      if constexpr (Paint)
        for (int i = 0; i < code; ++i)
          put(x + i, row, pixel(in.U8(at + (fourBit ? i / 2 : i)), i));
      x += code;
      at += bytes + (bytes & 1);
    }
  }
}

QImage DecodeRunLength(const Reader &in, const Layout &layout) {
  WalkRunLength<false>(in, layout, [](qint64, qint64, quint8) {});

  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull())
    Invalid();
  image.fill(0);
  QList<QRgb> colours(256, qRgb(0, 0, 0));
  for (qint64 i = 0; i < layout.colours; ++i) {
    const qint64 at = layout.paletteOffset + i * 4;
    colours[i] = qRgb(in.U8(at + 2), in.U8(at + 1), in.U8(at));
  }
  image.setColorTable(colours);

  uchar *const bits = image.bits();
  const qint64 stride = image.bytesPerLine();
  WalkRunLength<true>(in, layout, [&](qint64 x, qint64 row, quint8 index) {
    if (x < width && row < height)
      bits[(height - 1 - row) * stride + x] = index;
  });
  return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray ReadWholeFile(const QString &fileName) {
  struct stat status {};
  return ReadOpenedBitmapFile(OpenBitmapFile(fileName), fileName, status);
}

} // namespace

QImage DecodeBitmap(const QByteArray &bytes) {
  const Reader in(bytes);
  const Layout layout = ReadLayout(in);
  if (layout.compression == kRle8 || layout.compression == kRle4)
    return DecodeRunLength(in, layout);
  // Qt's reader takes a file cut short for a whole picture.
  const qint64 stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  if (!in.Holds(layout.pixelOffset, stride * layout.height))
    Invalid();

  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAutoDetectImageFormat(false);
  QImage image;
  if (!reader.read(&image) ||
      image.size() != QSize(static_cast<int>(layout.width), static_cast<int>(layout.height)))
    Invalid();
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull())
    Invalid();
  return image;
}

QImage LoadBitmapFile(const QString &fileName) {
  return DecodeBitmap(ReadWholeFile(fileName));
}

QByteArray ReadBitmapFile(const QString &fileName) {
  return ReadWholeFile(fileName);
}

} // namespace about
