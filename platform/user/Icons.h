#pragma once

#include <QIcon>

#include <cstdint>

// The program's store of icons, so that records which carry an icon as a
// 32-bit handle (the tray icon's) can name one. Handles start at 1; 0 names
// no icon.
namespace user {

using HICON = std::uint32_t;

// Puts an icon into the store and returns its new handle.
HICON AddIcon(const QIcon &icon);

// The icon a handle names; a null icon for 0 or a handle never given out.
QIcon IconFromHandle(HICON handle);

} // namespace user
