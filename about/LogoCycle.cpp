#include "about/LogoCycle.h"

#include "platform/vcl/Handlers.h"

#include <limits>
#include <utility>

namespace about {

std::int32_t LogoCounter = 1;

QString LogoFileName(std::int32_t counter) {
  return counter % 2 != 0 ? QStringLiteral("logo1.bmp") : QStringLiteral("logo2.bmp");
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

std::optional<QImage> LogoCycle::Tick(const Loader &load) {
  const QString fileName = LogoFileName(LogoCounter);
  std::exception_ptr error;
  try {
    QImage picture = load(fileName);
    AdvanceLogoCounter();
    reportedFailure_.reset();
    return picture;
  } catch (...) {
    error = std::current_exception();
  }
  if (reportOpen_ || reportedFailure_ == fileName)
    return std::nullopt;

  reportedFailure_ = fileName;
  struct OpenWhileReporting {
    bool &open;
    explicit OpenWhileReporting(bool &flag) : open(flag) { open = true; }
    OpenWhileReporting(const OpenWhileReporting &) = delete;
    OpenWhileReporting &operator=(const OpenWhileReporting &) = delete;
    ~OpenWhileReporting() { open = false; }
  } scope(reportOpen_);
  report_(error);
  return std::nullopt;
}

} // namespace about
