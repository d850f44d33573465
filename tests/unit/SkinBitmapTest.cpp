#include "platform/skin/SkinBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

QImage ReadByQt(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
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
  const qsizetype stride = (width * 3 + 3) / 4 * 4;
  const qsizetype pixels = qFromLittleEndian<quint32>(bytes.constData() + 10);
  for (int y = 0; y < height; ++y)
    bytes.replace(pixels + y * stride, stride, bottomUp.mid(pixels + (height - 1 - y) * stride, stride));
  qToLittleEndian<qint32>(-height, bytes.data() + 22);
  return bytes;
}

TEST(SkinBitmap, TheSkinsGraphicsDecodeAsQtReadsThem) {
  for (const char *name : {"base.bmp", "search.bmp", "small.bmp", "close.bmp"}) {
    QFile file(QStringLiteral(":/skin/TForm1/") + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    const QImage decoded = skin::DecodeSkinBitmap(bytes);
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
      EXPECT_EQ(skin::DecodeSkinBitmap(bottomUp), expected) << width << "x" << height;
      EXPECT_EQ(skin::DecodeSkinBitmap(TopDown(bottomUp, width, height)), expected)
          << width << "x" << height << " top-down";
    }
  }
}

TEST(SkinBitmap, AnythingElseIsLeftToTheGeneralReader) {
  const QByteArray good = RandomBitmap(3, 2);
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
      {"32 bits a pixel", with(28, quint16{32})},
      {"8 bits a pixel", with(28, quint16{8})},
      {"run-length compressed", with(30, quint32{1})},
      {"bit fields", with(30, quint32{3})},
      {"two planes", with(26, quint16{2})},
      {"a V5 header", with(14, quint32{124})},
      {"no width", with(18, qint32{0})},
      {"negative width", with(18, qint32{-3})},
      {"no height", with(22, qint32{0})},
      {"too wide", with(18, qint32{100000})},
      {"too tall, top-down", with(22, qint32{-100000})},
      {"pixels before the headers' end", with(10, quint32{20})},
      {"pixels past the end", with(10, quint32{0x7fffffff})},
  };
  for (const auto &c : cases)
    EXPECT_TRUE(skin::DecodeSkinBitmap(c.bytes).isNull()) << c.what;
}

} // namespace
