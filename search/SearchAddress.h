#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace search {

// The address to open: "http://" + host + prefix + the percent-encoded query.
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

using SearchOutcome = std::variant<Address, EmptyQuery, NoEngine>;

// Both arguments are code page 936 bytes. An empty query wins over an unknown
// engine; the engine text must equal a display name byte for byte. The query's
// bytes are percent-encoded so that blanks, "&", "#", "+" and Chinese text
// reach the engine as typed.
SearchOutcome ComposeSearchAddress(std::string_view engineText, std::string_view queryText);

// Every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" becomes "%XX" (upper case).
std::string PercentEncode(std::string_view bytes);

} // namespace search
