#pragma once

#include <string>
#include <string_view>

// The program holds its texts as code page 936 bytes; the wide calls that
// show them get UTF-16 made with code page 936 itself, whatever the
// system's ANSI code page is.
namespace win32 {

std::wstring Widen(std::string_view cp936);
// For the platform's exception messages, which are UTF-8.
std::wstring WidenUtf8(std::string_view utf8);

// What the user typed, as code page 936 bytes. A text that code page 936
// cannot hold whole is written in GB18030 (code page 54936), its superset,
// so that nothing is dropped.
std::string Narrow(std::wstring_view text);

} // namespace win32
