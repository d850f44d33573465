#pragma once

#include <QString>

#include <string>

namespace search {

// What the search command needs from the bar.
class SearchBar {
public:
  virtual ~SearchBar() = default;
  virtual QString QueryText() const = 0;
  virtual QString EngineText() const = 0;
  virtual void ShowMessage(const QString &text) = 0;
  // Hands the address (code page 936 bytes) to the desktop's browser.
  virtual void OpenAddress(const std::string &address) = 0;
};

inline const QString kEmptyQueryMessage = QStringLiteral("请输入你要查询的条件");

// The search button's command: an empty query asks for one; an engine text
// that names no engine does nothing; otherwise the address is opened.
void RunSearchCommand(SearchBar &bar);

} // namespace search
