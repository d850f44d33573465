#include "search/SearchCommand.h"

#include "search/SearchAddress.h"

#include <variant>

namespace search {

void RunSearchCommand(SearchBar &bar) {
  const std::string query = bar.QueryText();
  if (query.empty()) {
    bar.ShowMessage(kEmptyQueryMessage);
    return;
  }
  const SearchOutcome outcome = ComposeSearchAddress(bar.EngineText(), query);
  if (const auto *address = std::get_if<Address>(&outcome))
    bar.OpenAddress(address->text);
}

} // namespace search
