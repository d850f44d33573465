#include "platform/base/UnreportedLog.h"

#include <cstdio>

namespace vcl {

void LogUnreported(const std::string &text) {
  std::fprintf(stderr, "yanzhou-search: yz.vcl: %s\n", text.c_str());
}

} // namespace vcl
