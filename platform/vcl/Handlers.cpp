#include "Handlers.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace vcl {
namespace {

ExceptionReporter &Reporter() {
  static ExceptionReporter reporter = [](const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
  };
  return reporter;
}

} // namespace

void SetExceptionReporter(ExceptionReporter reporter) { Reporter() = std::move(reporter); }

std::string ExceptionReportText(const std::string &message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

void RunHandler(const std::function<void()> &handler) {
  try {
    handler();
  } catch (const std::exception &error) {
    Reporter()(ExceptionReportText(error.what()));
  } catch (...) {
    Reporter()(ExceptionReportText("Unknown exception"));
  }
}

} // namespace vcl
