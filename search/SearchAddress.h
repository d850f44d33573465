#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "search/SearchEngines.h"

namespace search {

// The address to open: the engine's scheme ("https" unless configured
// otherwise) + "://" + host + prefix + the percent-encoded query.
struct Address {
  std::string text;
  bool operator==(const Address &) const = default;
};
struct EmptyQuery {
  bool operator==(const EmptyQuery &) const = default;
};
struct NoEngine {
  bool operator==(const NoEngine &) const = default;
};

// The longest query the query box takes, in UTF-16 code units as the box
// counts them. Whatever they are, the address made of them is handed on as
// one program argument, which Linux caps at 128 KiB with its terminator:
// the longest scheme, host and prefix an engine may have, and up to four
// code page 936 (or GB18030) bytes per code unit, each written "%XX"; with
// room to spare for a launcher that puts the address into a longer argument
// of the browser's command.
inline constexpr std::size_t kMaxArgumentBytes = 128 * 1024 - 1;
inline constexpr std::size_t kLauncherArgumentReserve = 8 * 1024;
inline constexpr std::size_t kMaxAddressBytesPerQueryUnit = 4 * 3;
inline constexpr int kMaxQueryLength =
    static_cast<int>((kMaxArgumentBytes - kLauncherArgumentReserve -
                      (kMaxSchemeLength + 3 + kMaxHostLength + kMaxQueryPrefixLength)) /
                     kMaxAddressBytesPerQueryUnit);

using SearchOutcome = std::variant<Address, EmptyQuery, NoEngine>;

// Both arguments are code page 936 bytes. An empty query wins over an unknown
// engine; the engine text must equal a display name byte for byte. The query's
// bytes are percent-encoded so that blanks, "&", "#", "+" and Chinese text
// reach the engine as typed.
SearchOutcome ComposeSearchAddress(std::string_view engineText, std::string_view queryText);

// Every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" becomes "%XX" (upper case).
std::string PercentEncode(std::string_view bytes);

} // namespace search
