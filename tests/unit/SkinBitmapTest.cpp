/*
 * Checks the skin's bitmap decoder against Qt's own BMP reader: the same bytes go through both,
 * and the two images must be equal. The bytes are either the skin's graphics from the resources or
 * small random pictures Qt has just written, which TopDown can rewrite with their rows in the
 * other order. Damaged copies of one valid picture must make the decoder throw
 * vcl::EInvalidGraphic.
 */
#include "platform/base/Exceptions.h"
#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/qt/QtPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace {

QImage DecodeSkinBitmap(const QByteArray &bytes) {
  return picture::ToImage(picture::DecodeBitmap(
      std::span(reinterpret_cast<const unsigned char *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()))));
}

QImage ReadByQt(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  // Comparing two QImages also compares their formats, so both sides of a test have to be RGB32.
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// A 24-bit bitmap of random pixels, as Qt writes one (bottom-up).
QByteArray RandomBitmap(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, 0xff000000U | QRandomGenerator::global()->bounded(0x1000000U));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "bmp").write(image);
  return buffer.data();
}

// The same picture stored top-down: rows in the other order, height negative.
QByteArray TopDown(const QByteArray &bottomUp, int width, int height) {
  QByteArray bytes = bottomUp;
  // Each row is padded to a multiple of 4 bytes: width 1 takes 3 bytes in a stride of 4, width 4
  // fills its 12 exactly, width 5 takes 15 in a stride of 16.
  const qsizetype stride = (width * 3 + 3) / 4 * 4;
  const qsizetype pixels = qFromLittleEndian<quint32>(bytes.constData() + 10);
  // Rows are read from the untouched original, so none is overwritten before it is copied. With
  // height 3, rows 0 and 2 change places and row 1 stays.
  for (int y = 0; y < height; ++y)
    bytes.replace(pixels + y * stride, stride, bottomUp.mid(pixels + (height - 1 - y) * stride, stride));
  qToLittleEndian<qint32>(-height, bytes.data() + 22);
  return bytes;
}

TEST(SkinBitmap, TheSkinsGraphicsDecodeAsQtReadsThem) {
  for (const char *name : {"base.bmp", "search.bmp", "small.bmp", "close.bmp", "base@2x.bmp",
                           "search@2x.bmp", "small@2x.bmp", "close@2x.bmp"}) {
    QFile file(QStringLiteral(":/skin/TForm1/") + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    const QImage decoded = DecodeSkinBitmap(bytes);
    // Two null images compare equal, so a failure on both sides would pass the comparison below.
    ASSERT_FALSE(decoded.isNull()) << name;
    EXPECT_EQ(decoded, ReadByQt(bytes)) << name;
  }
}

// Every row padding (widths 1 to 5) and both row orders.
TEST(SkinBitmap, RowsOfEveryPaddingInEitherOrderDecodeAsQtReadsThem) {
  for (int width = 1; width <= 5; ++width) {
    for (const int height : {1, 3}) {
      const QByteArray bottomUp = RandomBitmap(width, height);
      const QImage expected = ReadByQt(bottomUp);
      ASSERT_EQ(expected.size(), QSize(width, height));
      EXPECT_EQ(DecodeSkinBitmap(bottomUp), expected) << width << "x" << height;
      EXPECT_EQ(DecodeSkinBitmap(TopDown(bottomUp, width, height)), expected)
          << width << "x" << height << " top-down";
    }
  }
}

TEST(SkinBitmap, AMalformedBitmapIsRefused) {
  const QByteArray good = RandomBitmap(3, 2);
  // Overwrites one little-endian header field in a copy of the good picture. The type of the value
  // decides how many bytes are written, hence the explicit quint16 and qint32 in the cases.
  const auto with = [&](qsizetype at, auto value) {
    QByteArray bytes = good;
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
  };
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"headers only, cut short", good.left(40)},
      {"pixels cut short", good.left(good.size() - 1)},
      {"not BM", with(0, quint16{0x4142})},
      {"two planes", with(26, quint16{2})},
      {"no width", with(18, qint32{0})},
      {"negative width", with(18, qint32{-3})},
      {"no height", with(22, qint32{0})},
      {"too wide", with(18, qint32{100000})},
      {"too tall, top-down", with(22, qint32{-100000})},
      {"pixels before the headers' end", with(10, quint32{20})},
      {"pixels past the end", with(10, quint32{0x7fffffff})},
  };
  for (const auto &c : cases)
    EXPECT_THROW(DecodeSkinBitmap(c.bytes), vcl::EInvalidGraphic) << c.what;
}

} // namespace
