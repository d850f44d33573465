#include "app/DisplayPlatform.h"
#include "app/SingleInstance.h"
#include "platform/vcl/Handlers.h"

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

TEST(DisplayPlatform, WaylandSessionsRunThroughXWaylandUnlessTheUserChose) {
  struct Case {
    const char *qpa, *display, *wayland, *session;
    std::vector<std::string> arguments;
    bool problem;
  };
  const Case cases[] = {
      {nullptr, ":0", nullptr, "x11", {}, false},
      {nullptr, ":0", "wayland-0", "wayland", {"-platform", "xcb"}, false},
      {nullptr, ":0", nullptr, "wayland", {"-platform", "xcb"}, false},
      {"wayland", ":0", "wayland-0", "wayland", {}, false}, // the user's choice stands
      {nullptr, nullptr, "wayland-0", "wayland", {}, true}, // no XWayland
      {nullptr, nullptr, nullptr, nullptr, {}, true},       // no desktop at all
      {nullptr, "", "", "", {}, true},
      {"offscreen", nullptr, nullptr, nullptr, {}, false},
      {"xcb", nullptr, nullptr, nullptr, {}, true}, // X11 asked for, none there
      {"xcb:nomitshm;xcb", "", "wayland-0", "wayland", {}, true},
      {"xcb", ":0", nullptr, nullptr, {}, false},
      {"xcb;wayland", nullptr, "wayland-0", "wayland", {}, false}, // Wayland is the fallback
  };
  for (const auto &c : cases) {
    const auto choice = app::ChooseDisplayPlatform(c.qpa, c.display, c.wayland, c.session);
    EXPECT_EQ(choice.extraArguments, c.arguments);
    EXPECT_EQ(choice.problem.has_value(), c.problem);
  }
}

// As the X library reads DISPLAY: host and display number.
TEST(SingleInstance, OneSocketPerDisplayWhateverTheScreenProtocolOrLeadingZeros) {
  const std::pair<const char *, const char *> cases[] = {
      {":0", "_0"},
      {":0.1", "_0"},
      {"unix:0", "_0"},
      {":12", "_12"},
      {":50", "_50"},
      {":050", "_50"},
      {"unix/:50", "_50"},
      {"unix:050.0", "_50"},
      {"localhost:10.0", "localhost_10"},
      {"tcp/localhost:10", "localhost_10"},
      {"host/unix:3", "_3"}, // a protocol "host" over the local socket
      {"::1:5", "--1_5"},    // no path separator or colon in the name
      {"", "none"},
      {"no display", "none"},
      {":x", "none"},
  };
  for (const auto &[display, key] : cases)
    EXPECT_EQ(app::SingleInstance::DisplayKey(QString::fromUtf8(display)).toStdString(), key)
        << display;
}

TEST(SingleInstance, ALongDisplayNameIsHashedIntoAShortSocketName) {
  const QString shortName = app::SingleInstance::SocketName(QStringLiteral(":50"));
  EXPECT_EQ(shortName, QStringLiteral("yanzhou-search-_50"));
  const QString host(200, QLatin1Char('h'));
  const QString longName = app::SingleInstance::SocketName(host + QStringLiteral(":1"));
  const QString otherName = app::SingleInstance::SocketName(host + QStringLiteral(":2"));
  EXPECT_LE(longName.size(), app::SingleInstance::kLongestSocketName);
  EXPECT_TRUE(longName.startsWith(QStringLiteral("yanzhou-search-")));
  EXPECT_NE(longName, otherName);
  EXPECT_EQ(longName, app::SingleInstance::SocketName(host + QStringLiteral(":1.3")));
}

} // namespace
