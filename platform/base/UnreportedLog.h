#pragma once

#include <string>

namespace vcl {

// Where a handler's exception goes when there is no report to show it in
// (no application object yet, or none any more): the backend's log.
void LogUnreported(const std::string &text);

} // namespace vcl
