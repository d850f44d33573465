#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace about {

// Counts the logo loads that succeeded, plus one: starts at 1 and grows by
// one after each successful load, never on a failed one. Process-wide.
extern std::int32_t LogoCounter;

// The file a tick loads: "logo1.bmp" while the counter is odd, "logo2.bmp"
// while it is even. The name is relative, so it is looked up in the current
// directory.
std::string LogoFileName(std::int32_t counter);

// Adds one to LogoCounter (from the largest value it goes on at the smallest,
// which keeps the odd/even alternation).
void AdvanceLogoCounter();

// Shows a failed load to the user. The default passes it to the application's
// exception report (vcl::RunHandler), which returns once the report is closed.
using LogoFailureReport = std::function<void(std::exception_ptr error)>;
void ReportToApplication(std::exception_ptr error);

// The about window's once-a-second logo tick, without the window:
//
//   void TForm2::Timer1Timer() {
//     if (const auto picture = logoCycle_.Tick(picture::LoadBitmapFile))
//       <show *picture in Image1>;
//   }
//
// Every tick loads LogoFileName(LogoCounter). A failed load keeps the counter,
// so the next tick retries the same file; it is reported only when
//   - the file was not already reported as failing since the last successful
//     load (one report when a file starts failing, not one a second), and
//   - no report of this cycle is open (ticks go on while the report's modal
//     message box is up; they load but never stack a second report).
// A failure kept quiet because a report was open is not counted as reported:
// the first tick after the report closes reports it.
class LogoCycle {
public:
  explicit LogoCycle(LogoFailureReport report = ReportToApplication);

  // One tick: the picture load(fileName) gave, after advancing LogoCounter,
  // or nothing when the load threw (reported or not as above). The loader's
  // exception never leaves Tick. Any picture type will do.
  template <typename Load> auto Tick(Load &&load) -> std::optional<decltype(load(std::string()))> {
    const std::string fileName = LogoFileName(LogoCounter);
    try {
      auto picture = load(fileName);
      Loaded();
      return picture;
    } catch (...) {
      Failed(fileName, std::current_exception());
    }
    return std::nullopt;
  }

  // True while a report raised by Tick is being shown.
  bool ReportOpen() const { return reportOpen_; }

private:
  void Loaded();
  void Failed(const std::string &fileName, std::exception_ptr error);

  LogoFailureReport report_;
  std::optional<std::string> reportedFailure_; // failing since its report, no success since
  bool reportOpen_ = false;
};

} // namespace about
