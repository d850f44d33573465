/*
 * Converts between the program's bytes and UTF-16, calling the system twice each time: once for
 * the length, once to fill a string of that size. Empty texts return early, because the system
 * treats a length of 0 as an error.
 */
#include "platform/win32/Text.h"

#include <windows.h>

namespace win32 {
namespace {

constexpr UINT kCp936 = 936;
constexpr UINT kGb18030 = 54936;

std::wstring WidenFrom(UINT codePage, std::string_view bytes) {
  if (bytes.empty())
    return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

} // namespace

std::wstring Widen(std::string_view cp936) {
  return WidenFrom(kCp936, cp936);
}

std::wstring WidenUtf8(std::string_view utf8) {
  return WidenFrom(CP_UTF8, utf8);
}

std::string Narrow(std::wstring_view text) {
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  BOOL lost = FALSE;
  // Measures and tests at once: lost is set if a character has no code page 936 form. Without the
  // no-best-fit flag, a look-alike could be written in its place and pass as held.
  int length = WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                   nullptr, &lost);
  const UINT codePage = lost ? kGb18030 : kCp936;
  // GB18030 takes no default character and no flags: it can write every one.
  if (lost)
    length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, lost ? 0 : WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(),
                      length, nullptr, nullptr);
  return bytes;
}

} // namespace win32
