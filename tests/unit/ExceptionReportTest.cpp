#include "platform/base/Handlers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(ExceptionReport, AppendsAFullStopAfterCharactersAboveIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"Bitmap image is not valid", "Bitmap image is not valid."},
      {"Ends with a stop.", "Ends with a stop."},
      {"Ends with a comma,", "Ends with a comma,"},  // ',' sorts below '.'
      {"Ends with a slash/", "Ends with a slash/."}, // '/' sorts above '.'
      {"Ends in Chinese 岩舟", "Ends in Chinese 岩舟."},
      {"", ""},
  };
  for (const auto &[message, shown] : cases)
    EXPECT_EQ(vcl::ExceptionReportText(message), shown);
}

TEST(ExceptionReport, HandlerExceptionsAreReportedAndSwallowed) {
  std::vector<std::string> reports;
  const vcl::OverrideExceptionReporter recorder(
      [&](const std::string &text) { reports.push_back(text); });
  bool after = false;
  vcl::RunHandler(
      [] { throw std::runtime_error("Cannot open file \"/x/logo1.bmp\". No such file"); });
  vcl::RunHandler([] { throw 42; });
  vcl::RunHandler([&] { after = true; });
  EXPECT_EQ(reports, (std::vector<std::string>{"Cannot open file \"/x/logo1.bmp\". No such file.",
                                               "Unknown exception."}));
  EXPECT_TRUE(after);
}

// Which report a handler's exception reaches as guards begin and end: the
// innermost reporter that is not empty, then the application's, then the terminal, in the category
// yz.vcl.
TEST(ExceptionReport, GuardsPutBackTheReportTheyFound) {
  std::vector<std::string> reports;
  const auto reportTo = [&reports](const std::string &who) {
    return [&reports, who](const std::string &text) { reports.push_back(who + ": " + text); };
  };
  const auto fail = [](const char *what) {
    vcl::RunHandler([what] { throw std::runtime_error(what); });
  };

  testing::internal::CaptureStderr();
  fail("before the application");
  {
    const vcl::ApplicationExceptionReport application(reportTo("application"));
    fail("one");
    {
      const vcl::OverrideExceptionReporter outer(reportTo("outer"));
      fail("two");
      {
        const vcl::OverrideExceptionReporter inner(reportTo("inner"));
        fail("three");
      }
      fail("four");
      {
        const vcl::OverrideExceptionReporter empty({});
        fail("five");
      }
    }
    fail("six");
  }
  fail("after the application");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "yz.vcl: before the application.\nyz.vcl: after the application.\n");
  EXPECT_EQ(reports,
            (std::vector<std::string>{"application: one.", "outer: two.", "inner: three.",
                                      "outer: four.", "application: five.", "application: six."}));
}

} // namespace
