#pragma once

#include <string>

namespace search {

// What the search command needs from the bar. Texts are code page 936 bytes.
class SearchBar {
public:
  virtual ~SearchBar() = default;
  virtual std::string QueryText() const = 0;
  virtual std::string EngineText() const = 0;
  virtual void ShowMessage(const std::string &text) = 0;
  // Hands the address (code page 936 bytes) to the desktop's browser.
  virtual void OpenAddress(const std::string &address) = 0;
};

// 请输入你要查询的条件
inline constexpr char kEmptyQueryMessage[] =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xC4\xE3\xD2\xAA\xB2\xE9\xD1\xAF\xB5\xC4\xCC\xF5\xBC\xFE";

// The search button's command: an empty query asks for one; an engine text
// that names no engine does nothing; otherwise the address is opened.
void RunSearchCommand(SearchBar &bar);

} // namespace search
