#pragma once

#include <QLoggingCategory>

// What the program tells the terminal goes through one of these categories,
// so that QT_LOGGING_RULES can pick what to see, for instance
// QT_LOGGING_RULES="yz.skin.warning=false" or "yz.*.debug=true".
namespace logging {

Q_DECLARE_LOGGING_CATEGORY(App)   // yz.app: start-up, one bar per display
Q_DECLARE_LOGGING_CATEGORY(Shell) // yz.shell: opening addresses with the desktop
Q_DECLARE_LOGGING_CATEGORY(Skin)  // yz.skin: skin graphics that cannot be drawn
Q_DECLARE_LOGGING_CATEGORY(Tray)  // yz.tray: the notification area
Q_DECLARE_LOGGING_CATEGORY(Vcl)   // yz.vcl: application object, forms, exception report

} // namespace logging
