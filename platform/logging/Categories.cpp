#include "platform/logging/Categories.h"

namespace logging {

// Debug lines tell how the program decided; they are shown only when asked
// for (QT_LOGGING_RULES="yz.*.debug=true").

Q_LOGGING_CATEGORY(App, "yz.app", QtInfoMsg)
Q_LOGGING_CATEGORY(Shell, "yz.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(Skin, "yz.skin", QtInfoMsg)
Q_LOGGING_CATEGORY(Tray, "yz.tray", QtInfoMsg)
Q_LOGGING_CATEGORY(Vcl, "yz.vcl", QtInfoMsg)

} // namespace logging
