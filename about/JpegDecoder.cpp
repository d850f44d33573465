#include "about/JpegDecoder.h"

#include "platform/vcl/Exceptions.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace about {
namespace {

// A valid progressive image has a handful of scans; a crafted one can have
// thousands, each a full pass over the coefficients.
constexpr int kMaxScans = 100;
// Enough for the coefficient buffer of a progressive 8192 x 8192 colour image.
constexpr long kMaxLibjpegMemory = 512L * 1024 * 1024;

// libjpeg reports errors through callbacks that must not return. They jump
// back with longjmp to the two functions below that call setjmp; those hold
// only plain C data, and everything libjpeg touches lives in this struct, so
// no jump ever skips a C++ destructor.
struct ErrorManager {
  jpeg_error_mgr pub; // first member: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager error;
  jpeg_progress_mgr progress;
};

ErrorManager &ErrorsOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorManager *>(info->err);
}

extern "C" {

static void FailDecoding(j_common_ptr info) {
  ErrorManager &error = ErrorsOf(info);
  (*info->err->format_message)(info, error.message);
  std::longjmp(error.jump, 1);
}

// Level -1 is a warning about damaged data (a truncated file, corrupt entropy
// data); libjpeg would go on and return a partly grey picture, so it fails
// the decoding like an error. Trace messages are dropped.
static void OnMessage(j_common_ptr info, int level) {
  if (level < 0)
    FailDecoding(info);
}

static void DiscardMessage(j_common_ptr) {}

static void CheckProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    ErrorManager &error = ErrorsOf(info);
    std::snprintf(error.message, sizeof error.message, "it has more than %d scans", kMaxScans);
    std::longjmp(error.jump, 1);
  }
}

} // extern "C"

bool ReadHeader(Decoder &decoder, const unsigned char *data, std::size_t size) {
  if (setjmp(decoder.error.jump) != 0)
    return false;
  jpeg_create_decompress(&decoder.info);
  decoder.info.mem->max_memory_to_use = kMaxLibjpegMemory;
  decoder.info.progress = &decoder.progress;
  jpeg_mem_src(&decoder.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&decoder.info, TRUE);
  switch (decoder.info.jpeg_color_space) {
  case JCS_GRAYSCALE:
    decoder.info.out_color_space = JCS_GRAYSCALE;
    break;
  case JCS_CMYK:
  case JCS_YCCK:
    decoder.info.out_color_space = JCS_CMYK;
    break;
  default:
    decoder.info.out_color_space = JCS_RGB;
    break;
  }
  jpeg_calc_output_dimensions(&decoder.info);
  return true;
}

bool ReadPixels(Decoder &decoder, unsigned char *pixels, std::size_t bytesPerLine) {
  if (setjmp(decoder.error.jump) != 0)
    return false;
  jpeg_start_decompress(&decoder.info);
  while (decoder.info.output_scanline < decoder.info.output_height) {
    JSAMPROW row = pixels + decoder.info.output_scanline * bytesPerLine;
    if (jpeg_read_scanlines(&decoder.info, &row, 1) != 1) {
      std::snprintf(decoder.error.message, sizeof decoder.error.message, "its data stops early");
      return false;
    }
  }
  jpeg_finish_decompress(&decoder.info);
  return true;
}

[[noreturn]] void Fail(const std::string &reason) {
  throw vcl::EInvalidGraphic("JPEG image is not valid: " + reason);
}

QImage CmykToRgb(const QImage &cmyk, bool inverted) {
  QImage rgb(cmyk.size(), QImage::Format_RGB888);
  if (rgb.isNull())
    Fail("it is too large to hold in memory");
  for (int y = 0; y < cmyk.height(); ++y) {
    const uchar *in = cmyk.constScanLine(y);
    uchar *out = rgb.scanLine(y);
    for (int x = 0; x < cmyk.width(); ++x, in += 4, out += 3) {
      const int k = inverted ? in[3] : 255 - in[3];
      for (int i = 0; i < 3; ++i) {
        const int ink = inverted ? in[i] : 255 - in[i];
        out[i] = static_cast<uchar>(ink * k / 255);
      }
    }
  }
  return rgb;
}

} // namespace

QImage DecodeJpeg(std::span<const unsigned char> data) {
  Decoder decoder{};
  decoder.info.err = jpeg_std_error(&decoder.error.pub);
  decoder.error.pub.error_exit = FailDecoding;
  decoder.error.pub.emit_message = OnMessage;
  decoder.error.pub.output_message = DiscardMessage;
  decoder.progress.progress_monitor = CheckProgress;
  struct Release {
    jpeg_decompress_struct *info;
    ~Release() { jpeg_destroy_decompress(info); }
  } release{&decoder.info};

  if (!ReadHeader(decoder, data.data(), data.size()))
    Fail(decoder.error.message);

  const JDIMENSION width = decoder.info.output_width;
  const JDIMENSION height = decoder.info.output_height;
  if (width == 0 || height == 0 || width > kMaxJpegSide || height > kMaxJpegSide)
    Fail("its size " + std::to_string(width) + " x " + std::to_string(height) +
         " is beyond the limit of " + std::to_string(kMaxJpegSide) + " x " +
         std::to_string(kMaxJpegSide));

  QImage::Format format = QImage::Format_Invalid;
  switch (decoder.info.out_color_components) {
  case 1:
    format = QImage::Format_Grayscale8;
    break;
  case 3:
    format = QImage::Format_RGB888;
    break;
  case 4:
    format = QImage::Format_RGBX8888; // CMYK bytes, converted below
    break;
  default:
    Fail("it has " + std::to_string(decoder.info.out_color_components) + " colour components");
  }
  QImage image(static_cast<int>(width), static_cast<int>(height), format);
  if (image.isNull())
    Fail("it is too large to hold in memory");
  if (!ReadPixels(decoder, image.bits(), static_cast<std::size_t>(image.bytesPerLine())))
    Fail(decoder.error.message);

  if (decoder.info.out_color_space == JCS_CMYK)
    return CmykToRgb(image, decoder.info.saw_Adobe_marker != 0);
  return image;
}

} // namespace about
