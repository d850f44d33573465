#pragma once

#include <functional>
#include <string>

namespace vcl {

// Runs an event handler of the program. An exception escaping it is caught
// here, before it can unwind through the toolkit, and shown by the
// application's exception report; the program then goes on.
void RunHandler(const std::function<void()> &handler);

// The function that shows a caught exception's message. The application
// object installs its message box; tests install a recorder.
using ExceptionReporter = std::function<void(const std::string &message)>;
void SetExceptionReporter(ExceptionReporter reporter);

// The text the report shows: the message with a full stop appended when its
// last character sorts above ".".
std::string ExceptionReportText(const std::string &message);

} // namespace vcl
