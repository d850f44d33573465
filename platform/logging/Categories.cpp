#include "platform/logging/Categories.h"

namespace logging {

Q_LOGGING_CATEGORY(App, "yz.app")
Q_LOGGING_CATEGORY(Shell, "yz.shell")
Q_LOGGING_CATEGORY(Skin, "yz.skin")
Q_LOGGING_CATEGORY(Tray, "yz.tray")
Q_LOGGING_CATEGORY(Vcl, "yz.vcl")

} // namespace logging
