#include "platform/skin/SkinBitmap.h"

#include <QtEndian>

#include <cstdlib>

namespace skin {
namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr qsizetype kInfoHeaderSize = 40;
// Far beyond any skin; keeps every size below in range.
constexpr qint64 kMaxSide = 16384;
constexpr qint64 kMaxPixels = qint64{4096} * 4096;

template <typename T>
T Read(QByteArrayView bytes, qsizetype at) {
  return qFromLittleEndian<T>(bytes.data() + at);
}

} // namespace

QImage DecodeSkinBitmap(QByteArrayView bytes) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
    return {};
  const quint32 pixelOffset = Read<quint32>(bytes, 10);
  const quint32 infoSize = Read<quint32>(bytes, 14);
  const qint64 width = Read<qint32>(bytes, 18);
  const qint64 signedHeight = Read<qint32>(bytes, 22);
  const quint16 planes = Read<quint16>(bytes, 26);
  const quint16 bitsPerPixel = Read<quint16>(bytes, 28);
  const quint32 compression = Read<quint32>(bytes, 30);
  const qint64 height = std::abs(signedHeight);
  if (infoSize != kInfoHeaderSize || planes != 1 || bitsPerPixel != 24 || compression != 0 ||
      width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      width * height > kMaxPixels)
    return {};
  const qint64 stride = (width * 3 + 3) / 4 * 4;
  if (pixelOffset < kFileHeaderSize + kInfoHeaderSize ||
      qint64{pixelOffset} + stride * height > bytes.size())
    return {};

  QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (picture.isNull())
    return {};
  const bool topDown = signedHeight < 0;
  const auto *pixels = reinterpret_cast<const uchar *>(bytes.data()) + pixelOffset;
  for (qint64 y = 0; y < height; ++y) {
    const uchar *in = pixels + (topDown ? y : height - 1 - y) * stride;
    auto *out = reinterpret_cast<QRgb *>(picture.scanLine(static_cast<int>(y)));
    for (qint64 x = 0; x < width; ++x, in += 3)
      out[x] = qRgb(in[2], in[1], in[0]);
  }
  return picture;
}

} // namespace skin
