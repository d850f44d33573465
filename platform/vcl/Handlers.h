#pragma once

#include "platform/vcl/ScopedHook.h"

#include <functional>
#include <string>

namespace vcl {

// Runs an event handler of the program. An exception escaping it is caught
// here, before it can unwind through the toolkit, and shown by the
// application's exception report; the program then goes on.
void RunHandler(const std::function<void()> &handler);

// The function that shows a caught exception's message.
using ExceptionReporter = std::function<void(const std::string &message)>;

// The application object's report, in place while the guard lives. Without
// one, a caught exception's message goes to stderr.
class ApplicationExceptionReport : ScopedHook<ExceptionReporter> {
public:
  explicit ApplicationExceptionReport(ExceptionReporter report);
};

// For tests: receives the caught exceptions' messages instead of the
// application's report while the guard lives. An empty reporter means the
// application's report.
class OverrideExceptionReporter : ScopedHook<ExceptionReporter> {
public:
  explicit OverrideExceptionReporter(ExceptionReporter reporter);
};

// The text the report shows: the message with a full stop appended when its
// last character sorts above ".".
std::string ExceptionReportText(const std::string &message);

} // namespace vcl
