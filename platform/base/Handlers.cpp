#include "platform/base/Handlers.h"

#include "platform/base/UnreportedLog.h"

#include <exception>
#include <string>
#include <utility>

namespace vcl {
namespace {

ExceptionReporter &ApplicationReport() {
  static ExceptionReporter report;
  return report;
}

ExceptionReporter &TestReporter() {
  static ExceptionReporter reporter;
  return reporter;
}

} // namespace

ApplicationExceptionReport::ApplicationExceptionReport(ExceptionReporter report)
    : ScopedHook(ApplicationReport(), std::move(report)) {}

OverrideExceptionReporter::OverrideExceptionReporter(ExceptionReporter reporter)
    : ScopedHook(TestReporter(), std::move(reporter)) {}

std::string ExceptionReportText(const std::string &message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

void ReportHandlerException(const std::string &message) {
  const std::string text = ExceptionReportText(message);
  if (TestReporter())
    TestReporter()(text);
  else if (ApplicationReport())
    ApplicationReport()(text);
  else
    LogUnreported(text);
}

} // namespace vcl
