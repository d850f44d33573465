#include "platform/picture/JpegDecoder.h"

#include "platform/base/Exceptions.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace picture {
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

// One decoded row of `components` bytes a pixel as opaque pixels. Adobe
// writes CMYK inverted (255 is no ink).
void ConvertRow(const unsigned char *in, int components, bool invertedInk, std::uint32_t *out,
                JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += components) {
    if (components == 1) {
      out[x] = Rgb(in[0], in[0], in[0]);
    } else if (components == 3) {
      out[x] = Rgb(in[0], in[1], in[2]);
    } else {
      const unsigned k = invertedInk ? in[3] : 255U - in[3];
      const auto channel = [&](int i) { return (invertedInk ? in[i] : 255U - in[i]) * k / 255; };
      out[x] = Rgb(channel(0), channel(1), channel(2));
    }
  }
}

bool ReadPixels(Decoder &decoder, unsigned char *row, std::uint32_t *pixels) {
  if (setjmp(decoder.error.jump) != 0)
    return false;
  jpeg_start_decompress(&decoder.info);
  const JDIMENSION width = decoder.info.output_width;
  while (decoder.info.output_scanline < decoder.info.output_height) {
    std::uint32_t *out = pixels + std::size_t{decoder.info.output_scanline} * width;
    if (jpeg_read_scanlines(&decoder.info, &row, 1) != 1) {
      std::snprintf(decoder.error.message, sizeof decoder.error.message, "its data stops early");
      return false;
    }
    ConvertRow(row, decoder.info.out_color_components, decoder.info.saw_Adobe_marker != 0, out,
               width);
  }
  jpeg_finish_decompress(&decoder.info);
  return true;
}

[[noreturn]] void Fail(const std::string &reason) {
  throw vcl::EInvalidGraphic("JPEG image is not valid: " + reason);
}

} // namespace

Picture DecodeJpeg(std::span<const unsigned char> data) {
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
  const int components = decoder.info.out_color_components;
  if (components != 1 && components != 3 && components != 4)
    Fail("it has " + std::to_string(components) + " colour components");

  Picture picture;
  std::vector<unsigned char> row;
  try {
    row.resize(std::size_t{width} * static_cast<std::size_t>(components));
    picture.pixels.resize(std::size_t{width} * height);
  } catch (const std::bad_alloc &) {
    Fail("it is too large to hold in memory");
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  if (!ReadPixels(decoder, row.data(), picture.pixels.data()))
    Fail(decoder.error.message);
  return picture;
}

} // namespace picture
