/*
 * Logs text, converted from UTF-8, as critical in the Vcl category.
 */
#include "platform/base/UnreportedLog.h"

#include "platform/logging/Categories.h"

namespace vcl {

void LogUnreported(const std::string &text) {
  qCCritical(logging::Vcl).noquote() << QString::fromStdString(text);
}

} // namespace vcl
