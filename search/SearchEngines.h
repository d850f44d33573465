#pragma once

#include <array>
#include <string_view>

namespace search {

// One row of the engine table. All texts are code page 936 bytes.
struct SearchEngine {
  std::string_view displayName; // shown in the engine box and compared exactly
  std::string_view scheme;      // "https", or "http" for a host without TLS; build configuration
  std::string_view host;        // a bare host name, configured at build time
  std::string_view queryPrefix; // path and query up to and including "key="
};

inline constexpr std::size_t kSearchEngineCount = 11;

// Bounds every row keeps (checked where the table is defined): the scheme is
// https or http, a host is a DNS name, and a path and query prefix is short.
inline constexpr std::size_t kMaxSchemeLength = 5;
inline constexpr std::size_t kMaxHostLength = 253;
inline constexpr std::size_t kMaxQueryPrefixLength = 64;

// The engines in the order of the engine box.
extern const std::array<SearchEngine, kSearchEngineCount> SearchEngines;

// The same rows' display names in UTF-16, as the engine box lists them, so
// that the box is filled without decoding the code page 936 bytes.
extern const std::array<std::u16string_view, kSearchEngineCount> SearchEngineLabels;

} // namespace search
