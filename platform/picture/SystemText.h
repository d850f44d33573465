#pragma once

#include <filesystem>
#include <string>

// A file error as the report shows it, in UTF-8: the file's name and the
// system's reason, each read in the system's own encoding.
namespace picture {

std::string ShownFileName(const std::filesystem::path &fileName);
std::string ShownReason(int error);

} // namespace picture
