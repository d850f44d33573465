#pragma once

#include "platform/base/ScopedHook.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace vcl {

// Shows a caught exception's message through the application's exception
// report (RunHandler's catch).
void ReportHandlerException(const std::string &message);

// Runs an event handler of the program. An exception escaping it is caught
// here, before it can unwind through the toolkit, and shown by the
// application's exception report; the program then goes on. A template, so
// that wrapping every event costs no function object.
template <typename Handler> void RunHandler(Handler &&handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception &error) {
    ReportHandlerException(error.what());
  } catch (...) {
    ReportHandlerException("Unknown exception");
  }
}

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
