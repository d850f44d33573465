#pragma once

#include "platform/base/Geometry.h"

#include <windows.h>

#include <string_view>

// The skin button: a child window showing one face of a strip of five, each
// as wide as the button (0 normal, 1 pressed, 2 disabled, 3 disabled and
// down, 4 pointer over it), with the hand cursor and its own hint. A left
// press and a release over it send the parent WM_COMMAND with BN_CLICKED.
namespace win32 {

HWND CreateSkinButton(HWND parent, int id, geometry::Rect place, HBITMAP strip,
                      std::string_view hint);

} // namespace win32
