#pragma once

#include "platform/picture/Picture.h"

#include <filesystem>
#include <vector>

namespace picture {

// What the picture box does to load a ".bmp" file: opens it, checks it, reads
// it whole and decodes it with DecodeBitmap, every time afresh, so the
// picture is always the file's current content and no file stays open. A
// relative name is looked up in the current directory. A file that cannot be
// opened or read (missing, no permission, a folder) throws vcl::EFOpenError
//   Cannot open file "<absolute, cleaned file name>". <the system's reason>
// (UTF-8, the reason converted from the locale's encoding), and one that holds
// no valid bitmap (including one that is not a regular file, which is never
// opened, or one too large to be a bitmap within the limits) throws
// vcl::EInvalidGraphic(kInvalidBitmapMessage).
Picture LoadBitmapFile(const std::filesystem::path &fileName);

// The reading half of LoadBitmapFile, with the same exceptions:
// LoadBitmapFile(name) is DecodeBitmap(ReadBitmapFile(name)).
std::vector<unsigned char> ReadBitmapFile(const std::filesystem::path &fileName);

} // namespace picture
