#pragma once

// Screen points and rectangles in pixels, as the window-free rules speak
// them; each window backend converts its own types at its edge.
namespace geometry {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point &) const = default;
};

// right() and bottom() are the last column and row inside.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const { return left + width - 1; }
  constexpr int bottom() const { return top + height - 1; }
  bool operator==(const Rect &) const = default;
};

} // namespace geometry
