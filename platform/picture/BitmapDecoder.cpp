#include "platform/picture/BitmapDecoder.h"

#include "platform/base/Exceptions.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace picture {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void Invalid() {
  throw vcl::EInvalidGraphic(kInvalidBitmapMessage);
}

// Bounds-checked little-endian reads from the file's bytes.
class Reader {
public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  bool Holds(std::int64_t at, std::int64_t count) const {
    return at >= 0 && count >= 0 && at <= Size() && count <= Size() - at;
  }
  std::uint8_t U8(std::int64_t at) const { return *At(at, 1); }
  std::uint16_t U16(std::int64_t at) const {
    const unsigned char *p = At(at, 2);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::int16_t I16(std::int64_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::int64_t at) const {
    const unsigned char *p = At(at, 4);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
  std::int32_t I32(std::int64_t at) const { return static_cast<std::int32_t>(U32(at)); }
  const unsigned char *Bytes(std::int64_t at, std::int64_t count) const { return At(at, count); }

private:
  const unsigned char *At(std::int64_t at, std::int64_t count) const {
    if (!Holds(at, count))
      Invalid();
    return bytes_.data() + at;
  }
  std::span<const unsigned char> bytes_;
};

// One colour channel of a bit-field pixel: its bits, and how to scale them
// to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t largest = 0;

  Channel() = default;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask != 0) {
      shift = std::countr_zero(mask);
      largest = mask >> shift;
    }
  }
  std::uint32_t Of(std::uint32_t pixel) const {
    if (largest == 0)
      return 0;
    if (largest == 0xFF) // eight bits: already 0..255
      return (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(std::uint64_t{(pixel & mask) >> shift} * 255 / largest);
  }
};

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0; // rows, whatever the row order
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = kRgb;
  std::array<Channel, 4> channels{}; // red, green, blue, alpha
  std::array<std::uint32_t, 256> palette{};
  std::int64_t pixelOffset = 0;
};

bool KnownInfoHeaderSize(std::uint32_t size) {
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

bool KnownEncoding(std::uint32_t compression, int bits) {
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

// The channels of a 16- or 32-bit pixel: the masks the file gives, else the
// defaults (5-5-5, or 8-8-8 with the top byte unused).
void ReadChannels(const Reader &in, std::uint32_t infoSize, Layout &layout) {
  if (layout.compression != kBitFields) {
    if (layout.bitsPerPixel == 16)
      layout.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
    else
      layout.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel()};
    return;
  }
  // Headers of 52 bytes and more hold the masks; shorter ones are followed by them.
  const bool inHeader = infoSize == 52 || infoSize == 56 || infoSize >= 108;
  const std::int64_t at = kFileHeaderSize + (inHeader ? 40 : infoSize);
  layout.channels = {Channel(in.U32(at)), Channel(in.U32(at + 4)), Channel(in.U32(at + 8)),
                     Channel(inHeader && infoSize != 52 ? in.U32(at + 12) : 0U)};
}

// Reads and checks the headers: a known layout, a size within the limits and
// the pixel data starting after the palette, inside the file.
Layout ReadLayout(const Reader &in) {
  if (in.U8(0) != 'B' || in.U8(1) != 'M')
    Invalid();
  const std::uint32_t infoSize = in.U32(kFileHeaderSize);
  if (!KnownInfoHeaderSize(infoSize) || !in.Holds(kFileHeaderSize, infoSize))
    Invalid();

  Layout layout;
  std::uint32_t planes = 0;
  std::uint32_t coloursUsed = 0;
  std::int64_t paletteEntrySize = 4;
  std::int64_t height = 0;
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

  std::int64_t paletteOffset = kFileHeaderSize + infoSize;
  if (layout.compression == kBitFields && (infoSize == 40 || infoSize == 64))
    paletteOffset += std::int64_t{3} * 4; // the masks come first
  std::int64_t colours = 0;
  if (layout.bitsPerPixel <= 8) {
    const std::int64_t possible = std::int64_t{1} << layout.bitsPerPixel;
    colours = coloursUsed != 0 ? coloursUsed : possible;
    if (colours > possible)
      Invalid();
  }
  layout.pixelOffset = in.U32(10);
  if (layout.pixelOffset < paletteOffset + colours * paletteEntrySize ||
      layout.pixelOffset > in.Size())
    Invalid();
  layout.palette.fill(Rgb(0, 0, 0));
  for (std::int64_t i = 0; i < colours; ++i) {
    const std::int64_t at = paletteOffset + i * paletteEntrySize;
    layout.palette[static_cast<std::size_t>(i)] = Rgb(in.U8(at + 2), in.U8(at + 1), in.U8(at));
  }
  if (layout.bitsPerPixel >= 16)
    ReadChannels(in, infoSize, layout);
  return layout;
}

Picture Blank(const Layout &layout, bool hasAlpha) {
  Picture picture;
  picture.width = static_cast<int>(layout.width);
  picture.height = static_cast<int>(layout.height);
  picture.hasAlpha = hasAlpha;
  picture.pixels.assign(static_cast<std::size_t>(layout.width * layout.height),
                        layout.palette[0]);
  return picture;
}

// Walks run-length codes from the pixel data's start, calling
// put(x, row, index) for each pixel a code sets when Paint is true (rows
// counted from the bottom; x may lie beyond the width, where nothing is
// drawn). Throws for data that ends before its end-of-bitmap code and before
// the last row, so a walk without painting checks the data at the cost of
// reading it once, before the picture is allocated.
template <bool Paint, typename Put>
void WalkRunLength(const Reader &in, const Layout &layout, const Put &put) {
  const bool fourBit = layout.compression == kRle4;
  const auto pixel = [fourBit](std::uint8_t byte, int i) {
    return fourBit ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
  };
  std::int64_t x = 0;
  std::int64_t row = 0;
  std::int64_t at = layout.pixelOffset;
  while (row < layout.height) {
    if (!in.Holds(at, 2))
      Invalid();
    const std::uint8_t count = in.U8(at);
    const std::uint8_t code = in.U8(at + 1);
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
      const std::int64_t bytes = fourBit ? (code + 1) / 2 : code;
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

Picture DecodeRunLength(const Reader &in, const Layout &layout) {
  WalkRunLength<false>(in, layout, [](std::int64_t, std::int64_t, std::uint8_t) {});
  Picture picture = Blank(layout, false);
  WalkRunLength<true>(in, layout, [&](std::int64_t x, std::int64_t row, std::uint8_t index) {
    if (x < layout.width && row < layout.height)
      picture.pixels[static_cast<std::size_t>((layout.height - 1 - row) * layout.width + x)] =
          layout.palette[index];
  });
  return picture;
}

std::uint32_t BitFieldPixel(const Layout &layout, std::uint32_t value) {
  const auto &[red, green, blue, alpha] = layout.channels;
  const std::uint32_t opacity = alpha.mask != 0 ? alpha.Of(value) : 0xFF;
  return opacity << 24 | red.Of(value) << 16 | green.Of(value) << 8 | blue.Of(value);
}

// One stored row, which the caller has checked lies within the bytes.
void DecodeRow(const Layout &layout, const unsigned char *in, std::uint32_t *out) {
  const std::int64_t width = layout.width;
  switch (layout.bitsPerPixel) {
  case 24:
    for (std::int64_t x = 0; x < width; ++x, in += 3)
      out[x] = Rgb(in[2], in[1], in[0]);
    break;
  case 16:
    for (std::int64_t x = 0; x < width; ++x, in += 2)
      out[x] = BitFieldPixel(layout, std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8);
    break;
  case 32:
    for (std::int64_t x = 0; x < width; ++x, in += 4)
      out[x] = BitFieldPixel(layout, std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 |
                                         std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24);
    break;
  default: { // 1, 4 or 8 bits of palette index, the leftmost pixel in the high bits
    const int bits = layout.bitsPerPixel;
    const unsigned indexMask = (1U << bits) - 1;
    for (std::int64_t x = 0; x < width; ++x) {
      const std::int64_t bit = x * bits;
      const auto shift = static_cast<unsigned>(8 - bits - bit % 8);
      out[x] = layout.palette[(unsigned{in[bit / 8]} >> shift) & indexMask];
    }
    break;
  }
  }
}

Picture DecodeRows(const Reader &in, const Layout &layout) {
  const std::int64_t stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  const unsigned char *pixels = in.Bytes(layout.pixelOffset, stride * layout.height);
  Picture picture = Blank(layout, layout.channels[3].mask != 0);
  for (std::int64_t y = 0; y < layout.height; ++y) {
    const std::int64_t stored = layout.topDown ? y : layout.height - 1 - y;
    DecodeRow(layout, pixels + stored * stride, picture.pixels.data() + y * layout.width);
  }
  return picture;
}

} // namespace

Picture DecodeBitmap(std::span<const unsigned char> bytes) {
  const Reader in(bytes);
  const Layout layout = ReadLayout(in);
  if (layout.compression == kRle8 || layout.compression == kRle4)
    return DecodeRunLength(in, layout);
  return DecodeRows(in, layout);
}

} // namespace picture
