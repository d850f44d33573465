/*
 * Checks the bitmap decoder on files built byte by byte in memory, and the loader on real files,
 * mostly in a temporary folder that is the current directory. The builders lay out header, palette
 * and rows, and Patched() then overwrites header fields to reach a limit or break a rule. Decoder
 * tests compare size, pixels and image format, and expect refused input to throw EInvalidGraphic
 * with one fixed text. Loader tests tell a file that cannot be opened, reported with its full path
 * and the system's reason, from one whose content is no bitmap.
 */
#include "platform/picture/BitmapFile.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/BitmapDecoder.h"
#include "platform/picture/qt/QtPicture.h"
#include "tests/unit/InTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <span>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The decoded picture as the picture box shows it.
QImage DecodeBitmap(const QByteArray &bytes) {
  // The span only borrows the bytes, so the array has to outlive the decoding call.
  return picture::ToImage(picture::DecodeBitmap(
      std::span(reinterpret_cast<const unsigned char *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()))));
}

QImage LoadBitmapFile(const QString &fileName) {
  return picture::LoadBitmapImage(fileName);
}

void Put16(QByteArray &bytes, qsizetype at, quint16 value) {
  // Writes in place in little-endian order whatever the host's order is. Nothing checks the range:
  // `at` plus the size of the value must lie within the array.
  qToLittleEndian(value, bytes.data() + at);
}
void Put32(QByteArray &bytes, qsizetype at, quint32 value) {
  qToLittleEndian(value, bytes.data() + at);
}

// A Windows 3 bitmap file: 14-byte file header, 40-byte info header, the
// palette, then the pixel rows as given.
QByteArray Bitmap(qint32 width, qint32 height, quint16 bits, quint32 compression,
                  const QByteArray &palette, const QByteArray &pixels) {
  QByteArray bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The pixels follow the palette directly: with two colours of four bytes each they start at 54 +
  // 8 = 62.
  const auto offset = static_cast<quint32>(54 + palette.size());
  Put32(bytes, 2, static_cast<quint32>(offset + static_cast<quint32>(pixels.size())));
  Put32(bytes, 10, offset);
  Put32(bytes, 14, 40);
  // Width at 18 and height at 22 are the offsets the tests patch later. A negative height passes
  // through the cast with its bits unchanged and means rows stored from the top down.
  Put32(bytes, 18, static_cast<quint32>(width));
  Put32(bytes, 22, static_cast<quint32>(height));
  Put16(bytes, 26, 1);
  Put16(bytes, 28, bits);
  Put32(bytes, 30, compression);
  Put32(bytes, 34, static_cast<quint32>(pixels.size()));
  // Counts four-byte entries, so the three colour masks of a bit-field picture, passed in place of
  // a palette, are counted as three.
  Put32(bytes, 46, static_cast<quint32>(palette.size() / 4));
  return bytes + palette + pixels;
}

// 3 x 2, 24 bits: the rows are stored bottom row first, blue-green-red, each
// padded to four bytes.
QByteArray TinyBitmap(qint32 height = 2) {
  // Three pixels take nine bytes, hence the three zero bytes that fill each row up to twelve. This
  // row reads blue, green, red.
  const QByteArray bottom = QByteArray::fromHex("ff0000 00ff00 0000ff 000000");
  const QByteArray top = QByteArray::fromHex("ffffff 000000 808080 000000");
  // The order of the rows in the file is the same for either sign of `height`; only their meaning
  // changes.
  return Bitmap(3, height, 24, 0, {}, bottom + top);
}

// 2 x 2, RLE8 with colour 0 green and colour 1 blue. By default: a run of two
// pixels of colour 0 on the bottom row, end of line, two of colour 1 on the
// top row, end of bitmap.
QByteArray RunLengthBitmap(const char *hex = "0200 0000 0201 0001") {
  // Entries are blue, green, red and an unused byte, so 00ff0000 is green and ff000000 is blue.
  const QByteArray palette = QByteArray::fromHex("00ff0000 ff000000");
  return Bitmap(2, 2, 8, 1, palette, QByteArray::fromHex(hex));
}

// Takes the bytes by value, so the caller's bitmap stays intact and calls can be nested to change
// several fields. It writes 32 bits at a time: at offset 26 that covers both planes and bits per
// pixel, so 0x00180002 means two planes and 24 bits.
QByteArray Patched(QByteArray bytes, qsizetype at, quint32 value) {
  Put32(bytes, at, value);
  return bytes;
}

TEST(DecodeBitmap, DecodesValidBitmaps) {
  const QImage tiny = DecodeBitmap(TinyBitmap());
  ASSERT_EQ(tiny.size(), QSize(3, 2));
  // White is in the row stored second, which belongs at the top because the height is positive.
  EXPECT_EQ(tiny.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(tiny.pixel(2, 0), qRgb(128, 128, 128));
  EXPECT_EQ(tiny.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(tiny.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(tiny.pixel(2, 1), qRgb(255, 0, 0));

  // The same bytes with height -2: the row stored first is now the top one, so blue and white
  // change places.
  const QImage topDown = DecodeBitmap(TinyBitmap(-2));
  EXPECT_EQ(topDown.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(topDown.pixel(0, 1), qRgb(255, 255, 255));

  // The highest bit is the leftmost pixel: 0f is 00001111, so pixels 0 to 3 take colour 0, black,
  // and 4 to 7 colour 1, white. The three zero bytes pad the row.
  const QImage mono = DecodeBitmap(Bitmap(8, 1, 1, 0, QByteArray::fromHex("00000000 ffffff00"),
                                          QByteArray::fromHex("0f000000")));
  ASSERT_EQ(mono.size(), QSize(8, 1));
  EXPECT_EQ(mono.pixel(3, 0), qRgb(0, 0, 0));
  EXPECT_EQ(mono.pixel(4, 0), qRgb(255, 255, 255));

  const QRgb green = qRgb(0, 255, 0);
  const QRgb blue = qRgb(0, 0, 255);
  // Pixels the data never reaches keep colour 0, green. In "delta", 0002 0101 moves one column
  // right and one row up from the bottom left, so the single blue pixel lands top right. In
  // "literal pixels", 0000 goes to the top row and 0003 announces three pixels, 01 00 01, padded
  // to an even length; the row has room for two, and the third must not appear elsewhere.
  const struct {
    const char *what;
    const char *hex;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  } runLengthCases[] = {
      {"runs", "0200 0000 0201 0001", blue, blue, green, green},
      {"early end of bitmap", "0201 0001", green, green, blue, blue},
      {"delta", "0002 0101 0101 0001", green, blue, green, green},
      {"literal pixels", "0000 0003 010001 00 0001", blue, green, green, green},
  };
  for (const auto &c : runLengthCases) {
    const QImage image = DecodeBitmap(RunLengthBitmap(c.hex));
    ASSERT_EQ(image.size(), QSize(2, 2)) << c.what;
    // Palette pictures too come out as 32-bit colour without alpha, not as indexed images.
    EXPECT_EQ(image.format(), QImage::Format_RGB32) << c.what;
    EXPECT_EQ(image.pixel(0, 0), c.topLeft) << c.what;
    EXPECT_EQ(image.pixel(1, 0), c.topRight) << c.what;
    EXPECT_EQ(image.pixel(0, 1), c.bottomLeft) << c.what;
    EXPECT_EQ(image.pixel(1, 1), c.bottomRight) << c.what;
  }
}

// A bitmap with a header of `infoSize` bytes (12: OS/2 1.x, 3-byte palette
// entries; 108: Windows 95, its masks red, green, blue, alpha in the header),
// then the palette and the pixel rows as given.
QByteArray BitmapWithHeader(quint32 infoSize, qint32 width, qint32 height, quint16 bits,
                            quint32 compression, const QByteArray &palette,
                            const QByteArray &pixels, const QByteArray &masks = {}) {
  // The file size field at offset 2 stays zero, and the pictures built here are still expected to
  // decode.
  QByteArray bytes(static_cast<qsizetype>(14 + infoSize), '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  const auto offset = static_cast<quint32>(bytes.size() + palette.size());
  Put32(bytes, 10, offset);
  Put32(bytes, 14, infoSize);
  // The 12-byte header holds width and height in 16 bits each, so planes and bit count move to 22
  // and 24, and there is no field for compression.
  if (infoSize == 12) {
    Put16(bytes, 18, static_cast<quint16>(width));
    Put16(bytes, 20, static_cast<quint16>(height));
    Put16(bytes, 22, 1);
    Put16(bytes, 24, bits);
  } else {
    Put32(bytes, 18, static_cast<quint32>(width));
    Put32(bytes, 22, static_cast<quint32>(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, bits);
    Put32(bytes, 30, compression);
    // The masks start after the first 40 bytes of the info header, at 14 + 40 = 54. As many bytes
    // are replaced as are put in, so the header keeps its length, and empty masks change nothing.
    bytes.replace(54, masks.size(), masks);
  }
  return bytes + palette + pixels;
}

// The encodings beyond 24 bits a pixel and run-length data, one 2 x 1 row each.
TEST(DecodeBitmap, DecodesEveryEncoding) {
  // Red, green and blue, in this order, as colours 0, 1 and 2.
  const QByteArray palette = QByteArray::fromHex("0000ff00 00ff0000 ff000000");
  // Read as little-endian numbers these are 0xF800, 0x07E0 and 0x001F: five bits of red, six of
  // green, five of blue.
  const QByteArray masks565 = QByteArray::fromHex("00f80000 e0070000 1f000000");
  const QByteArray masksArgb = QByteArray::fromHex("0000ff00 00ff0000 ff000000 000000ff");
  const QRgb red = qRgb(255, 0, 0);
  const QRgb green = qRgb(0, 255, 0);
  const QRgb blue = qRgb(0, 0, 255);
  // Higher bits come first within a byte: 0x40 gives colours 0 and 1, and 0x21 gives 2 and 1.
  // Narrow channels are stretched to 0..255 and rounded down: blue 16 of 31 gives 131, green 32 of
  // 63 gives 129. An index past the palette gives black. The byte 80 in the last pixel of the
  // plain 32-bit picture must be ignored, while with an alpha mask the same byte gives alpha 128.
  const struct {
    const char *what;
    QByteArray bytes;
    QRgb left, right;
    QImage::Format format;
  } cases[] = {
      {"1 bit", Bitmap(2, 1, 1, 0, palette.left(8), QByteArray::fromHex("40000000")), red, green,
       QImage::Format_RGB32},
      {"4 bits", Bitmap(2, 1, 4, 0, palette, QByteArray::fromHex("21000000")), blue, green,
       QImage::Format_RGB32},
      {"8 bits", Bitmap(2, 1, 8, 0, palette, QByteArray::fromHex("02000000")), blue, red,
       QImage::Format_RGB32},
      {"8 bits, an index past the palette", Bitmap(2, 1, 8, 0, palette, QByteArray::fromHex("0109 0000")),
       green, qRgb(0, 0, 0), QImage::Format_RGB32},
      {"16 bits, 5-5-5", Bitmap(2, 1, 16, 0, {}, QByteArray::fromHex("007c 1000")), red,
       qRgb(0, 0, 16 * 255 / 31), QImage::Format_RGB32},
      {"16 bits, bit fields 5-6-5", Bitmap(2, 1, 16, 3, masks565, QByteArray::fromHex("e007 0004")),
       green, qRgb(0, 32 * 255 / 63, 0), QImage::Format_RGB32},
      {"32 bits, the top byte unused", Bitmap(2, 1, 32, 0, {}, QByteArray::fromHex("0000ff00 ff000080")),
       red, blue, QImage::Format_RGB32},
      {"32 bits, bit fields with alpha",
       BitmapWithHeader(108, 2, 1, 32, 3, {}, QByteArray::fromHex("0000ffff 00ff0080"), masksArgb),
       red, qRgba(0, 255, 0, 128), QImage::Format_ARGB32},
      {"OS/2 header, 1 bit",
       BitmapWithHeader(12, 2, 1, 1, 0, QByteArray::fromHex("0000ff 00ff00"),
                        QByteArray::fromHex("40000000")),
       red, green, QImage::Format_RGB32},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QImage image = DecodeBitmap(c.bytes);
    ASSERT_EQ(image.size(), QSize(2, 1)) << c.what;
    // Only the picture with an alpha mask may come out with an alpha channel, so the format is
    // checked beside the pixels.
    EXPECT_EQ(image.format(), c.format) << c.what;
    EXPECT_EQ(image.pixel(0, 0), c.left) << c.what;
    EXPECT_EQ(image.pixel(1, 0), c.right) << c.what;
  }
}

TEST(DecodeBitmap, TakesPicturesUpToTheLimits) {
  constexpr auto kSide = static_cast<quint32>(picture::kMaxBitmapSide);
  // Ties the two limits together, so that the full side by a quarter of it meets both exactly. The
  // product is taken in 64 bits so that it cannot wrap.
  static_assert(qint64{kSide} * kSide / 4 == picture::kMaxBitmapPixels);
  const struct {
    const char *what;
    quint32 width, height;
  } cases[] = {
      {"widest", kSide, 1},
      {"tallest", 1, kSide},
      {"most pixels", kSide, kSide / 4},
  };
  for (const auto &c : cases) {
    // A run-length picture that ends at once: all colour 0, as declared.
    SCOPED_TRACE(c.what);
    // The data is just the end mark, so a file of a few bytes declares the largest picture without
    // needing its pixels.
    const QImage image =
        DecodeBitmap(Patched(Patched(RunLengthBitmap("0001"), 18, c.width), 22, c.height));
    ASSERT_EQ(image.size(), QSize(static_cast<int>(c.width), static_cast<int>(c.height))) << c.what;
    EXPECT_EQ(image.pixel(image.width() - 1, 0), qRgb(0, 255, 0)) << c.what;
  }
  // The same size stored row by row, 1 bit per pixel.
  const qsizetype stride = kSide / 8;
  // Here the file does hold all its rows. With every bit set, each pixel is colour 1, white.
  const QImage rows = DecodeBitmap(
      Bitmap(static_cast<qint32>(kSide), static_cast<qint32>(kSide / 4), 1, 0,
             QByteArray::fromHex("00000000 ffffff00"), QByteArray(stride * (kSide / 4), '\xff')));
  ASSERT_EQ(rows.size(), QSize(static_cast<int>(kSide), static_cast<int>(kSide / 4)));
  EXPECT_EQ(rows.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(DecodeBitmap, RefusesAnythingButAWholeValidBitmap) {
  constexpr auto kSide = static_cast<quint32>(picture::kMaxBitmapSide);
  const QByteArray tiny = TinyBitmap();
  // Its last two bytes are the end mark. Chopping them off must lead to a refusal, even though the
  // runs before it already fill the picture.
  const QByteArray runLength = RunLengthBitmap();
  // One row of eight 1-bit pixels, valid in itself; it is used with a palette of 12 bytes, three
  // colours where one bit can choose between two.
  const QByteArray mono = QByteArray::fromHex("0f000000");
  // Most entries change a valid bitmap in one or two fields. The large values are negative numbers
  // in 32 bits: 0xFFFFFFFD is a width of -3 and 0xFFFFFFFE a height of -2. The lowest height,
  // 0x80000000, has no positive counterpart in 32 bits, so it cannot simply be negated.
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"signature only", "BM"},
      {"cut in the info header", tiny.left(30)},
      {"cut in the pixels", tiny.chopped(1)},
      {"not a bitmap", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + tiny.mid(16)},
      {"text", QByteArray(64, 'x')},
      {"enormous declared size", Patched(Patched(tiny, 18, 100000), 22, 100000)},
      {"a full 128 MiB picture", Patched(Patched(tiny, 18, 8192), 22, 4096)},
      {"width beyond the limit", Patched(Patched(tiny, 18, kSide + 1), 22, 1)},
      {"height beyond the limit", Patched(Patched(tiny, 18, 1), 22, kSide + 1)},
      {"top-down height beyond the limit",
       Patched(Patched(tiny, 18, 1), 22, static_cast<quint32>(-static_cast<qint32>(kSide + 1)))},
      {"too many pixels in all", Patched(Patched(tiny, 18, kSide), 22, kSide / 4 + 1)},
      {"run-length picture beyond the limit", Patched(Patched(runLength, 18, 8192), 22, 4096)},
      {"run-length data ending early in a large picture",
       Patched(Patched(RunLengthBitmap("ff00 ff00 0000 0200"), 18, kSide), 22, kSide / 4)},
      {"no width", Patched(tiny, 18, 0)},
      {"negative width", Patched(tiny, 18, 0xFFFFFFFD)},
      {"no height", Patched(tiny, 22, 0)},
      {"lowest height", Patched(tiny, 22, 0x80000000)},
      {"unknown info header", Patched(tiny, 14, 41)},
      {"two planes", Patched(tiny, 26, 0x00180002)},
      {"7 bits per pixel", Patched(tiny, 26, 0x00070001)},
      {"JPEG compression", Patched(tiny, 30, 4)},
      {"RLE8 with 24 bits", Patched(tiny, 30, 1)},
      {"pixels start past the end", Patched(tiny, 10, 4096)},
      {"pixels start inside the header", Patched(tiny, 10, 20)},
      {"palette of 257 colours", Patched(runLength, 46, 257)},
      {"palette larger than 1 bit can index", Bitmap(8, 1, 1, 0, QByteArray(12, '\x7f'), mono)},
      {"run-length data cut short", runLength.chopped(2)},
      {"run-length rows top-down", Patched(runLength, 22, 0xFFFFFFFE)},
  };
  for (const auto &c : cases) {
    try {
      DecodeBitmap(c.bytes);
      // Does not end the test, so the remaining cases still run and each wrongly accepted one is
      // named.
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const vcl::EInvalidGraphic &error) {
      EXPECT_STREQ(error.what(), "Bitmap image is not valid") << c.what;
    }
  }
}

class LoadBitmapFileTest : public InTemporaryFolder {
protected:
  // Builds the expected message from the folder's full path, although the tests load by relative
  // name: the loader has to report where it really looked.
  std::string OpenError(const QString &name, int error) const {
    return "Cannot open file \"" + (folder_.path() + '/' + name).toStdString() + "\". " +
           std::strerror(error);
  }
  // Puts the exception's type in front of its text, so that one string comparison checks both. A
  // load that succeeds gives "loaded", which matches none of the expected failures.
  static std::string FailureOf(const QString &name) {
    try {
      LoadBitmapFile(name);
    } catch (const vcl::EFOpenError &error) {
      return std::string("EFOpenError: ") + error.what();
    } catch (const vcl::EInvalidGraphic &error) {
      return std::string("EInvalidGraphic: ") + error.what();
    }
    return "loaded";
  }
};

TEST_F(LoadBitmapFileTest, LoadsAFileFromTheCurrentDirectory) {
  Write("logo1.bmp", TinyBitmap());
  const QImage image = LoadBitmapFile("logo1.bmp");
  EXPECT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
}

TEST_F(LoadBitmapFileTest, ReportsEachFailureWithItsText) {
  Write("empty.bmp", {});
  Write("cut.bmp", TinyBitmap().chopped(1));
  Write("huge.bmp", Patched(Patched(TinyBitmap(), 18, 100000), 22, 100000));
  ASSERT_TRUE(QDir().mkdir("folder.bmp"));
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here, so a plain blocking open would hang the test.
  ASSERT_EQ(mkfifo("pipe.bmp", 0600), 0);
  const std::string invalid = "EInvalidGraphic: Bitmap image is not valid";
  // The name "./sub/../logo2.bmp" must be reported in its shortened form, and `sub` need not
  // exist. A folder fails as a file that cannot be opened, a FIFO as one without a valid bitmap.
  const struct {
    QString name;
    std::string failure;
  } cases[] = {
      {"logo2.bmp", "EFOpenError: " + OpenError("logo2.bmp", ENOENT)},
      {"./sub/../logo2.bmp", "EFOpenError: " + OpenError("logo2.bmp", ENOENT)},
      {"folder.bmp", "EFOpenError: " + OpenError("folder.bmp", EISDIR)},
      {"empty.bmp", invalid},
      {"cut.bmp", invalid},
      {"huge.bmp", invalid},
      {"pipe.bmp", invalid}, // and no wait for a writer
  };
  for (const auto &c : cases)
    EXPECT_EQ(FailureOf(c.name), c.failure) << c.name.toStdString();
}

TEST_F(LoadBitmapFileTest, ReportsAFileWithoutReadPermission) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root reads any file";
  Write("locked.bmp", TinyBitmap());
  ASSERT_EQ(chmod("locked.bmp", 0), 0);
  EXPECT_EQ(FailureOf("locked.bmp"), "EFOpenError: " + OpenError("locked.bmp", EACCES));
}

// The system's reason and the folder's name both come in the encoding of
// the user's locale: a folder named 岩舟 under zh_CN.GB18030 is the bytes
// D1 D2 D6 DB on disk. Under the plain C locale names are taken as UTF-8,
// as the toolkit takes them.
TEST_F(LoadBitmapFileTest, ReadsTheReasonAndTheFolderInTheLocalesEncoding) {
  const struct {
    const char *locale;
    QByteArray folderName;
    std::string reason;
  } cases[] = {
      {"zh_CN.GB18030", "\xD1\xD2\xD6\xDB",
       "\u6CA1\u6709\u90A3\u4E2A\u6587\u4EF6\u6216\u76EE\u5F55"}, // 没有那个文件或目录
      {"C", "\u5CA9\u821F", std::strerror(ENOENT)},
  };
  // Tells the C library where to find the test's own locales, so it has to be set before
  // setlocale() asks for one.
  ASSERT_EQ(setenv("LOCPATH", YZ_TEST_LOCALES, 1), 0);
  // LANGUAGE takes precedence over the locale when message texts are chosen, and could turn the
  // system's reason into another language.
  ASSERT_EQ(unsetenv("LANGUAGE"), 0);
  // Copied into a string, because a later setlocale() may overwrite the text the returned pointer
  // refers to.
  const std::string previousLocale = std::setlocale(LC_ALL, nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    // The plain system call puts the bytes on disk as they are, with no conversion of the name by
    // the toolkit.
    ASSERT_EQ(mkdir(c.folderName.constData(), 0700), 0);
    ASSERT_EQ(chdir(c.folderName.constData()), 0);
    ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr)
        << "the test locale is built with the test, in " YZ_TEST_LOCALES;
    // Taken while the test locale is active but compared only after the old locale is back and the
    // folder is gone, so a mismatch leaves neither behind.
    const std::string failure = FailureOf("logo1.bmp");
    std::setlocale(LC_ALL, previousLocale.c_str());
    // Removed here: the temporary folder's own clean-up reads names as UTF-8.
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(c.folderName.constData()), 0);
    // The folder is expected as the same UTF-8 text in both cases, whatever bytes it has on disk.
    EXPECT_EQ(failure, "EFOpenError: Cannot open file \"" + folder_.path().toStdString() +
                           "/\u5CA9\u821F/logo1.bmp\". " + c.reason); // 岩舟
  }
  unsetenv("LOCPATH");
}

// The listing opens a descriptor of its own, which is counted too. As that happens on each call,
// the difference between two calls is still right.
int OpenDescriptors() {
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<int>(std::distance(begin(entries), end(entries)));
}

QByteArray ShippedBytes(int number) {
  QFile file(QStringLiteral(YZ_SOURCE_DIR "/data/logo%1.bmp").arg(number));
  // If the file cannot be opened the result is empty, and decoding it then throws, so the test
  // fails instead of comparing nothing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever happens to the file between two loads, a load gives the picture
// of what the name holds now, or the failure that content is.
TEST_F(LoadBitmapFileTest, FollowsTheFilesCurrentContent) {
  const QByteArray day = ShippedBytes(1);
  const QByteArray night = ShippedBytes(2);
  const QImage dayPicture = DecodeBitmap(day);
  const QImage nightPicture = DecodeBitmap(night);
  // Names the picture that was loaded, or gives the text of the error. Catching the common base
  // class covers both failures to open and invalid content.
  const auto outcome = [&] {
    try {
      const QImage loaded = LoadBitmapFile("a.bmp");
      return std::string(loaded == dayPicture ? "day" : loaded == nightPicture ? "night" : "other");
    } catch (const vcl::Exception &error) {
      return std::string(error.what());
    }
  };
  const std::string invalid = "Bitmap image is not valid";
  const std::string missing = OpenError("a.bmp", ENOENT);
  // Needed by the later step that makes a.bmp a link to it.
  Write("other.bmp", night);
  // The steps build on one another and must stay in this order: each starts from what the one
  // before left under the name. Rewriting with a picture of the same size means that the file's
  // length alone would not show the change. Once the link's target is gone, the error still has to
  // name a.bmp, not other.bmp.
  const struct {
    const char *change;
    std::function<void()> make;
    std::string shown;
  } steps[] = {
      {"first load", [&] { Write("a.bmp", day); }, "day"},
      {"nothing", [] {}, "day"},
      {"rewritten in place, same size", [&] { Write("a.bmp", night); }, "night"},
      {"cut short in place", [] { ASSERT_EQ(::truncate("a.bmp", 100), 0); }, invalid},
      {"replaced by a rename", [&] {
         Write("new.bmp", day);
         // Puts a different file under the old name, instead of changing the old file's content.
         ASSERT_EQ(::rename("new.bmp", "a.bmp"), 0);
       }, "day"},
      {"removed", [] { ASSERT_TRUE(QFile::remove("a.bmp")); }, missing},
      {"written again", [&] { Write("a.bmp", night); }, "night"},
      {"replaced by a folder", [] {
         ASSERT_TRUE(QFile::remove("a.bmp"));
         ASSERT_TRUE(QDir().mkdir("a.bmp"));
       }, OpenError("a.bmp", EISDIR)},
      {"replaced by a FIFO", [] {
         ASSERT_TRUE(QDir().rmdir("a.bmp"));
         ASSERT_EQ(::mkfifo("a.bmp", 0644), 0);
       }, invalid},
      {"replaced by a link to another file", [] {
         ASSERT_TRUE(QFile::remove("a.bmp"));
         ASSERT_TRUE(QFile::link("other.bmp", "a.bmp"));
       }, "night"},
      {"the other file rewritten", [&] { Write("other.bmp", day); }, "day"},
      {"the other file removed", [] { ASSERT_TRUE(QFile::remove("other.bmp")); }, missing},
  };
  for (const auto &step : steps) {
    step.make();
    EXPECT_EQ(outcome(), step.shown) << step.change;
    // The second load finds the file unchanged and must give the same answer, for failures as well
    // as pictures.
    EXPECT_EQ(outcome(), step.shown) << step.change << ", loaded twice";
  }
}

TEST_F(LoadBitmapFileTest, LeavesNoFileOpen) {
  Write("a.bmp", TinyBitmap());
  Write("b.bmp", TinyBitmap().chopped(1));
  // Counted after both files are written, so that only the loads lie between the two counts.
  const int before = OpenDescriptors();
  // Each round takes the three ways a load can end: a picture, invalid content and a missing file.
  // A descriptor lost in one of them would add fifty to the count.
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(LoadBitmapFile("a.bmp").size(), QSize(3, 2));
    EXPECT_THROW(LoadBitmapFile("b.bmp"), vcl::EInvalidGraphic);
    EXPECT_THROW(LoadBitmapFile("c.bmp"), vcl::EFOpenError);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ShippedLogos, AreTwoDifferentColourBitmaps) {
  const QImage day = LoadBitmapFile(YZ_SOURCE_DIR "/data/logo1.bmp");
  const QImage night = LoadBitmapFile(YZ_SOURCE_DIR "/data/logo2.bmp");
  EXPECT_EQ(day.size(), QSize(97, 113));
  EXPECT_EQ(night.size(), QSize(97, 113));
  int different = 0;
  // Samples every eighth pixel, 15 rows of 13, so 195 points. The difference is signed: a point
  // counts only where day is lighter than night by more than 40 grey levels.
  for (int y = 0; y < 113; y += 8)
    for (int x = 0; x < 97; x += 8)
      if (qGray(day.pixel(x, y)) - qGray(night.pixel(x, y)) > 40)
        ++different;
  EXPECT_GT(different, 60) << "day and night look alike";
}

} // namespace
