#include "about/LogoCycle.h"

#include "platform/base/Handlers.h"

#include <limits>
#include <utility>

namespace about {

std::int32_t LogoCounter = 1;

std::string LogoFileName(std::int32_t counter) {
  return counter % 2 != 0 ? "logo1.bmp" : "logo2.bmp";
}

void AdvanceLogoCounter() {
  LogoCounter = LogoCounter == std::numeric_limits<std::int32_t>::max()
                    ? std::numeric_limits<std::int32_t>::min()
                    : LogoCounter + 1;
}

void ReportToApplication(std::exception_ptr error) {
  vcl::RunHandler([&error] { std::rethrow_exception(error); });
}

LogoCycle::LogoCycle(LogoFailureReport report) : report_(std::move(report)) {}

void LogoCycle::Loaded() {
  AdvanceLogoCounter();
  reportedFailure_.reset();
}

void LogoCycle::Failed(const std::string &fileName, std::exception_ptr error) {
  if (reportOpen_ || reportedFailure_ == fileName)
    return;

  reportedFailure_ = fileName;
  struct OpenWhileReporting {
    bool &open;
    explicit OpenWhileReporting(bool &flag) : open(flag) { open = true; }
    OpenWhileReporting(const OpenWhileReporting &) = delete;
    OpenWhileReporting &operator=(const OpenWhileReporting &) = delete;
    ~OpenWhileReporting() { open = false; }
  } scope(reportOpen_);
  report_(error);
}

} // namespace about
