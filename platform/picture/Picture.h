#pragma once

#include <cstdint>
#include <vector>

namespace picture {

// A decoded picture: `width` x `height` pixels, rows top first, each pixel
// 0xAARRGGBB. `hasAlpha` is false when the source holds no transparency, and
// then every alpha byte is 0xFF.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool hasAlpha = false;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

inline constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return 0xFF000000U | red << 16 | green << 8 | blue;
}

} // namespace picture
