#pragma once

#include "platform/base/Geometry.h"

#include <string_view>

// A window's declared settings as the Win32 backend reads them: tables
// written at build time from the window's .ui file (ui-table.py). Texts are
// code page 936 bytes; places are in the window's client area.
namespace win32 {

enum class ControlKind { SkinImage, SkinButton, SkinLabel, Edit, ComboBox, Label, Image };

struct FormDecl {
  std::string_view caption;
  int left, top, width, height;
  std::string_view fontFamily;
  int fontPoints;
  std::string_view borderStyle; // bsNone, bsDialog
  std::string_view formStyle;   // fsStayOnTop or empty
};

struct ControlDecl {
  std::string_view name;
  ControlKind kind;
  geometry::Rect place;
  std::string_view caption; // a label's caption, a combo box's text
  std::string_view hint;
  std::string_view graphicName; // a skin picture
  int clipWidth;                // a skin button's strip of five faces
  bool wordWrap;
};

struct TimerDecl {
  std::string_view name;
  bool enabled;
  int intervalMs;
};

struct MenuItemDecl {
  std::string_view name;
  std::string_view caption;
};

} // namespace win32
