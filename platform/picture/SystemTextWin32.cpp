#include "platform/picture/SystemText.h"

#include <system_error>

namespace picture {

// Windows names are UTF-16: they convert whole.
std::string ShownFileName(const std::filesystem::path &fileName) {
  const std::u8string name = fileName.u8string();
  return {name.begin(), name.end()};
}

std::string ShownReason(int error) {
  return std::generic_category().message(error);
}

} // namespace picture
