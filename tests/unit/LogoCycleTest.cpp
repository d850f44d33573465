/*
 * Drives the logo counter and LogoCycle with fake pictures and a fake loader, so no bitmap has to
 * be read. Two tests pin the file name for a counter value and the step past the largest integer.
 * Scenario plays a list of ticks: it sets which files exist, calls Tick, then compares the file,
 * the outcome and the counter. A report raised inside Tick plays further ticks on the same cycle,
 * as a modal loop would. LogoCounter is a global shared by the tests, so those that move it set it
 * back to 1.
 */
#include "about/LogoCycle.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Handlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using about::LogoCounter;
using about::LogoCycle;
using about::LogoFileName;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A picture as the fake loader makes it: logo1 is 1 pixel wide, logo2 2.
struct FakePicture {
  int pixels;
  int width() const { return pixels; }
};

// Negative counters need care: in C++ -1 % 2 is -1, not 1, yet -1 has to give logo1. kMax is odd
// and kMin even, so the names still alternate across the wrap.
TEST(LogoFileName, OddCountersShowLogo1AndEvenOnesLogo2) {
  const struct {
    std::int32_t counter;
    const char *file;
  } cases[] = {{1, "logo1.bmp"},    {2, "logo2.bmp"},       {3, "logo1.bmp"},
               {0, "logo2.bmp"},    {-1, "logo1.bmp"},      {kMax, "logo1.bmp"},
               {kMin, "logo2.bmp"}, {kMax - 1, "logo2.bmp"}};
  for (const auto &c : cases)
    EXPECT_EQ(LogoFileName(c.counter), c.file) << c.counter;
}

TEST(LogoCounter, StartsAtOneAndGoesOnAlternatingPastTheLargestValue) {
  EXPECT_EQ(LogoCounter, 1); // nothing in this test program has loaded a logo yet
  // The step from kMax must wrap to kMin, odd to even, and then reach kMin + 1, which is odd
  // again. A plain signed increment would be undefined here.
  LogoCounter = kMax;
  about::AdvanceLogoCounter();
  EXPECT_EQ(LogoCounter, kMin);
  about::AdvanceLogoCounter();
  EXPECT_EQ(LogoCounter, kMin + 1);
  LogoCounter = 1;
}

// One tick of a scenario: which logo files exist when it fires, what it
// should do, and the ticks the modal loop delivers while its report is open.
struct Step {
  std::string present;  // "1", "2", "12" or ""
  std::string expected; // "<file> shown", "<file> reported" or "<file> quiet"
  std::vector<Step> duringReport = {};
};

class Scenario {
public:
  Scenario() : cycle_([this](std::exception_ptr error) { Report(error); }) {}

  // Plays the steps in order. A step with duringReport comes back here through Report while its
  // own Tick is still running, so Tick is entered again on the same cycle_.
  void Run(const std::vector<Step> &steps, const std::string &where) {
    for (const Step &step : steps) {
      present_ = step.present;
      Record record{step, false, false};
      open_.push_back(&record);
      // The file and the counter are taken before Tick, because a successful load moves the
      // counter on to the other file.
      const std::string file = LogoFileName(LogoCounter);
      const std::int32_t before = LogoCounter;
      const auto picture = cycle_.Tick([this](const std::string &name) { return Load(name); });
      open_.pop_back();

      std::string outcome = picture ? "shown" : record.reported ? "reported" : "quiet";
      EXPECT_EQ(file + " " + outcome, step.expected) << where;
      if (step.duringReport.empty()) { // ticks under the report may move the counter
        EXPECT_EQ(LogoCounter, picture ? before + 1 : before) << where << ", " << step.expected;
      } else {
        EXPECT_TRUE(record.ranNested) << where << ": no report to tick under";
      }
      if (picture) {
        EXPECT_EQ(picture->width(), file == "logo1.bmp" ? 1 : 2) << where;
      }
      // A nested step still has the outer step's record on open_, so the report must be open.
      // After an outermost step the stack is empty and the report must be closed.
      EXPECT_EQ(cycle_.ReportOpen(), !open_.empty()) << where;
    }
  }

private:
  struct Record {
    const Step &step;
    bool reported;
    bool ranNested;
  };

  FakePicture Load(const std::string &name) {
    // A name other than logo1.bmp counts as the second file.
    const char digit = name == "logo1.bmp" ? '1' : '2';
    if (present_.find(digit) == std::string::npos)
      throw vcl::EFOpenError("Cannot open file \"" + name + "\"");
    return FakePicture{digit == '1' ? 1 : 2};
  }

  void Report(std::exception_ptr error) {
    // The innermost record belongs to the Tick that is reporting now.
    Record &record = *open_.back();
    EXPECT_FALSE(record.reported) << "reported twice";
    EXPECT_TRUE(cycle_.ReportOpen());
    try {
      std::rethrow_exception(error);
    } catch (const vcl::EFOpenError &failure) {
      // This is checked before the nested ticks run, while the counter still names the file that
      // failed.
      EXPECT_NE(std::string(failure.what()).find(LogoFileName(LogoCounter)), std::string::npos);
    }
    record.reported = true;
    record.ranNested = true;
    // An empty list returns at once. Nested steps leave present_ as the last of them set it, and
    // the next outer step sets it anew.
    Run(record.step.duringReport, "while the report is open");
  }

  LogoCycle cycle_;
  std::string present_;
  // Points at records in the running Run frames, innermost last; a record is popped before it goes
  // out of scope.
  std::vector<Record *> open_;
};

// In the case where another file fails under the report, logo1 loads there and moves the counter
// to 2. The failure of logo2 stays quiet because a report is open, but it is not forgotten: the
// first tick after the report closes reports it, and the next one is quiet.
TEST(LogoCycle, ReportsAFailingFileOnceUntilALoadSucceeds) {
  const struct {
    const char *what;
    std::vector<Step> steps;
  } cases[] = {
      {"both files",
       {{"12", "logo1.bmp shown"}, {"12", "logo2.bmp shown"}, {"12", "logo1.bmp shown"}}},
      {"only logo1",
       {{"1", "logo1.bmp shown"},
        {"1", "logo2.bmp reported"},
        {"1", "logo2.bmp quiet"},
        {"1", "logo2.bmp quiet"},
        {"1", "logo2.bmp quiet"}}},
      {"neither", {{"", "logo1.bmp reported"}, {"", "logo1.bmp quiet"}, {"", "logo1.bmp quiet"}}},
      {"files appear later and go again",
       {{"", "logo1.bmp reported"},
        {"", "logo1.bmp quiet"},
        {"12", "logo1.bmp shown"},
        {"12", "logo2.bmp shown"},
        {"2", "logo1.bmp reported"},
        {"2", "logo1.bmp quiet"},
        {"1", "logo1.bmp shown"},
        {"1", "logo2.bmp reported"}}},
      {"a broken file, then a different failure of the same file",
       {{"1", "logo1.bmp shown"}, {"1", "logo2.bmp reported"}, {"", "logo2.bmp quiet"}}},
      {"ticks while the report is open",
       {{"",
         "logo1.bmp reported",
         {{"", "logo1.bmp quiet"}, {"", "logo1.bmp quiet"}, {"", "logo1.bmp quiet"}}},
        {"", "logo1.bmp quiet"}}},
      {"another file fails while the report is open",
       {{"",
         "logo1.bmp reported",
         {{"", "logo1.bmp quiet"}, {"1", "logo1.bmp shown"}, {"1", "logo2.bmp quiet"}}},
        {"1", "logo2.bmp reported"},
        {"1", "logo2.bmp quiet"}}},
      {"the file turns up while the report is open",
       {{"1", "logo1.bmp shown"},
        {"1", "logo2.bmp reported", {{"1", "logo2.bmp quiet"}, {"12", "logo2.bmp shown"}}},
        {"12", "logo1.bmp shown"},
        {"1", "logo2.bmp reported"}}},
  };
  for (const auto &c : cases) {
    // A case needs a new cycle as well as a reset counter, since a LogoCycle remembers the failure
    // it has reported.
    LogoCounter = 1;
    Scenario scenario;
    scenario.Run(c.steps, c.what);
  }
  LogoCounter = 1;
}

TEST(LogoCycle, ReportsThroughTheApplicationsExceptionReport) {
  std::vector<std::string> shown;
  // Declared after shown, which the lambda refers to, so it is destroyed first.
  const vcl::OverrideExceptionReporter recorder(
      [&shown](const std::string &text) { shown.push_back(text); });
  LogoCounter = 1;
  LogoCycle cycle;
  // The return type is spelled out because a body that only throws would deduce void and leave
  // Tick without a picture type.
  const auto fail = [](const std::string &) -> FakePicture {
    throw vcl::EInvalidGraphic("Bitmap image is not valid");
  };
  EXPECT_FALSE(cycle.Tick(fail));
  EXPECT_FALSE(cycle.Tick(fail));
  // Two failing ticks give one entry, and the reported text ends in a full stop that the
  // exception's text lacks.
  EXPECT_EQ(shown, std::vector<std::string>{"Bitmap image is not valid."});
  EXPECT_EQ(LogoCounter, 1);
}

} // namespace
