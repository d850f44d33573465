#include "search/SearchCommand.h"

#include "platform/text/Codepage936.h"
#include "search/SearchAddress.h"

#include <variant>

namespace search {

void RunSearchCommand(SearchBar &bar) {
  const QString query = bar.QueryText();
  if (query.isEmpty()) {
    bar.ShowMessage(kEmptyQueryMessage);
    return;
  }
  const SearchOutcome outcome =
      ComposeSearchAddress(text::ToCp936(bar.EngineText()), text::ToCp936(query));
  if (const auto *address = std::get_if<Address>(&outcome))
    bar.OpenAddress(address->text);
}

} // namespace search
