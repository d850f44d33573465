#include "platform/picture/JpegDecoder.h"
#include "about/BuiltInLogo.h"
#include "platform/base/Exceptions.h"
#include "platform/picture/qt/QtPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

// The decoded picture as the picture box shows it.
QImage DecodeJpeg(std::span<const unsigned char> data) {
  return picture::ToImage(picture::DecodeJpeg(data));
}

std::vector<unsigned char> LogoBytes() {
  about::BuiltInLogo(); // registers the resource
  QFile file(QString::fromLatin1(about::kBuiltInLogoPath));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

// Offset of the byte after the first marker 0xFF <code>, or 0 if there is none.
std::size_t After(const std::vector<unsigned char> &bytes, unsigned char code) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code)
      return i + 2;
  return 0;
}

// A width x height JPEG of one pixel value repeated, written with libjpeg.
std::vector<unsigned char> Encode(int width, int height, J_COLOR_SPACE space,
                                  const std::vector<unsigned char> &pixel) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = static_cast<int>(pixel.size());
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row;
  for (int x = 0; x < width; ++x)
    row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

TEST(JpegDecoder, DecodesGreyAndCmykImages) {
  const QImage grey = DecodeJpeg(Encode(16, 8, JCS_GRAYSCALE, {200}));
  ASSERT_EQ(grey.size(), QSize(16, 8));
  EXPECT_EQ(grey.format(), QImage::Format_RGB32);
  EXPECT_NEAR(qGray(grey.pixel(5, 5)), 200, 2);
  EXPECT_TRUE(qRed(grey.pixel(5, 5)) == qGreen(grey.pixel(5, 5)) &&
              qGreen(grey.pixel(5, 5)) == qBlue(grey.pixel(5, 5)))
      << "grey came out coloured";

  // Adobe CMYK, stored inverted: 255 is no ink. Full magenta and yellow: red.
  const QImage cmyk = DecodeJpeg(Encode(8, 16, JCS_CMYK, {255, 0, 0, 255}));
  ASSERT_EQ(cmyk.size(), QSize(8, 16));
  EXPECT_EQ(cmyk.format(), QImage::Format_RGB32);
  const QColor red = cmyk.pixelColor(3, 9);
  EXPECT_GT(red.red(), 240);
  EXPECT_LT(red.green(), 15);
  EXPECT_LT(red.blue(), 15);
}

TEST(JpegDecoder, DecodesTheBuiltInLogoInColour) {
  const QImage logo = about::BuiltInLogo();
  ASSERT_EQ(logo.size(), QSize(128, 128));
  EXPECT_EQ(logo.format(), QImage::Format_RGB32);
  int coloured = 0;
  for (int y = 8; y < 128; y += 30)
    for (int x = 8; x < 128; x += 30) {
      const QColor pixel = logo.pixelColor(x, y);
      if (std::abs(pixel.red() - pixel.green()) > 12 || std::abs(pixel.green() - pixel.blue()) > 12)
        ++coloured;
    }
  EXPECT_GE(coloured, 8) << "the logo came out grey";
  const QColor sky = logo.pixelColor(10, 10);
  EXPECT_GT(sky.blue(), sky.red() + 60) << "red and blue swapped?";
}

TEST(JpegDecoder, AgreesWithAnotherDecoder) {
  QByteArray bytes;
  for (unsigned char byte : LogoBytes())
    bytes.append(static_cast<char>(byte));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "jpeg");
  const QImage reference = reader.read();
  if (reference.isNull())
    GTEST_SKIP() << "Qt's JPEG plugin is not installed";
  const std::vector<unsigned char> logo = LogoBytes();
  const QImage ours = DecodeJpeg(logo);
  ASSERT_EQ(ours.size(), reference.size());
  for (int y = 0; y < 128; y += 7)
    for (int x = 0; x < 128; x += 7) {
      const QColor a = ours.pixelColor(x, y);
      const QColor b = reference.pixelColor(x, y);
      ASSERT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()),
                12)
          << "at " << x << "," << y;
    }
}

TEST(JpegDecoder, RefusesBrokenDataWithAnExceptionAndNoOutput) {
  const std::vector<unsigned char> logo = LogoBytes();
  const std::size_t scan = After(logo, 0xDA);
  ASSERT_GT(scan, 0u);
  auto bigger = logo;
  const std::size_t frame = After(logo, 0xC0);
  ASSERT_GT(frame, 0u);
  bigger[frame + 3] = 0x23; // height 9000 (0x2328)
  bigger[frame + 4] = 0x28;

  struct Case {
    const char *what;
    std::vector<unsigned char> data;
    const char *reason; // part of the message
  };
  const Case cases[] = {
      {"empty", {}, "Empty input file"},
      {"garbage", {'G', 'I', 'F', '8', '9', 'a', 0, 1, 2, 3}, "Not a JPEG file"},
      {"start of image only", {0xFF, 0xD8}, "Premature end of JPEG file"},
      {"headers only",
       {logo.begin(), logo.begin() + static_cast<long>(scan + 12)},
       "Premature end of JPEG file"},
      {"cut in half",
       {logo.begin(), logo.begin() + static_cast<long>(logo.size() / 2)},
       "Premature end of JPEG file"},
      {"end of image missing", {logo.begin(), logo.end() - 2}, "Premature end of JPEG file"},
      {"larger than the limit", bigger, "9000"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    try {
      DecodeJpeg(c.data);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const vcl::EInvalidGraphic &error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("JPEG image is not valid: ", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
  }
}

} // namespace
