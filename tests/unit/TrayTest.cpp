/*
 * Drives the tray toggle, the clean-up at exit and the notification handler against a fake that is
 * both the window host and the menu host. The fake writes its mutating calls to one list as text
 * and keeps a copy of each record sent, so a test can check order as well as arguments. The menu
 * caption is the only state that tells whether the bar is in the tray: a toggle reads it to choose
 * a direction and writes it last. Captions are raw code page 936 bytes and are compared byte for
 * byte.
 */
#include "bar/TrayIconData.h"
#include "bar/TrayToggle.h"
#include "platform/base/Messages.h"
#include "platform/base/NotifyIconCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using bar::NotifyIconData;

// Two different non-zero values, so that a record with the handles swapped or dropped fails the
// field checks further down.
constexpr std::uint32_t kWindow = 0x04A00007;
constexpr std::uint32_t kIcon = 0x00010003;

// The captions as the menu holds them, code page 936.
std::string MinimizeCaption() {
  return "\xD7\xEE\xD0\xA1\xBB\xAF"; // 最小化
}
std::string ShowMainWindowCaption() {
  return "\xCF\xD4\xCA\xBE\xD6\xF7\xB4\xB0\xBF\xDA"; // 显示主窗口
}

// A main window and platform that write down every call, in order.
class FakeHost : public bar::TrayHost, public bar::TrayMenuHost {
public:
  std::string N1Caption() const override { return caption; }
  void SetN1Caption(const std::string &newCaption) override {
    caption = newCaption;
    calls.push_back("SetN1Caption " + newCaption);
  }
  std::uint32_t MainWindowHandle() const override { return kWindow; }
  std::uint32_t ApplicationIconHandle() const override { return kIcon; }
  void Minimize() override { calls.emplace_back("Minimize"); }
  void Restore() override { calls.emplace_back("Restore"); }
  void ShowApplicationWindow(int showCommand) override {
    calls.push_back("ShowApplicationWindow " + std::to_string(showCommand));
  }
  // The call and a copy of the record are kept before the verdict is returned, so a refused call
  // is recorded too.
  bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData &record) override {
    calls.push_back("ShellNotifyIcon " + std::to_string(message));
    records.push_back(record);
    return notifyIconSucceeds;
  }
  geometry::Point CursorPos() const override { return cursor; }
  void PopupMenu1At(geometry::Point position) override {
    calls.push_back("PopupMenu1At " + std::to_string(position.x) + "," +
                    std::to_string(position.y));
  }

  // A fresh host stands for a bar on screen, so its first toggle goes into the tray.
  std::string caption = MinimizeCaption();
  bool notifyIconSucceeds = true;
  geometry::Point cursor{1234, 767};
  std::vector<std::string> calls;
  std::vector<NotifyIconData> records;
};

using Calls = std::vector<std::string>;

// Made by the same FillForTray that the toggle's record is compared with. Equality shows only that
// the record was filled with these handles; the literal values are checked in a test of their own.
NotifyIconData FilledRecord() {
  NotifyIconData record;
  bar::FillForTray(record, kWindow, kIcon);
  return record;
}

TEST(ToggleTray, MinimizeCaptionPutsTheBarIntoTheTray) {
  FakeHost host;
  NotifyIconData record;
  bar::ToggleTray(host, record);
  // The window is minimised and hidden (0) before the icon is added (message 0), and the caption
  // changes only once the icon is in.
  EXPECT_EQ(host.calls, (Calls{"Minimize", "ShowApplicationWindow 0", "ShellNotifyIcon 0",
                               "SetN1Caption " + ShowMainWindowCaption()}));
  ASSERT_EQ(host.records.size(), 1U);
  EXPECT_EQ(host.records[0], FilledRecord());
  EXPECT_EQ(record, FilledRecord());
}

TEST(ToggleTray, OtherCaptionBringsTheBarBackWithTheSameRecord) {
  FakeHost host;
  NotifyIconData record;
  bar::ToggleTray(host, record);
  // Only the call texts are cleared. The first record stays in host.records, so the one sent on
  // the way back is at index 1.
  host.calls.clear();

  bar::ToggleTray(host, record);
  EXPECT_EQ(host.calls, (Calls{"ShellNotifyIcon 2", "ShowApplicationWindow 5", "Restore",
                               "SetN1Caption " + MinimizeCaption()}));
  ASSERT_EQ(host.records.size(), 2U);
  EXPECT_EQ(host.records[1], host.records[0]);
}

struct CaptionCase {
  const char *what;
  std::string caption;
  bool goesToTray;
};

TEST(ToggleTray, TheCaptionAloneDecidesTheDirection) {
  // The caption counts when it holds the six bytes anywhere: four bytes before them and "(&M)"
  // after them do not matter, but the first four of the six are not enough.
  const CaptionCase cases[] = {
      {"exactly 最小化", MinimizeCaption(), true},
      {"最小化 inside a longer caption", "\xB4\xB0\xBF\xDA\xD7\xEE\xD0\xA1\xBB\xAF(&M)",
       true}, // 窗口最小化(&M)
      {"显示主窗口", ShowMainWindowCaption(), false},
      {"something else altogether", "Minimize", false},
      {"empty", "", false},
      {"only part of it", "\xD7\xEE\xD0\xA1", false}, // 最小
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.caption = c.caption;
    NotifyIconData record;
    bar::ToggleTray(host, record);
    // The two directions begin with different calls, so the first call tells them apart. The list
    // must not be empty here, as front() on an empty vector is undefined.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front(), c.goesToTray ? "Minimize" : "ShellNotifyIcon 2");
    EXPECT_EQ(host.caption, c.goesToTray ? ShowMainWindowCaption() : MinimizeCaption());
  }
}

TEST(ToggleTray, BackFromATrayNeverFilledSendsTheZeroRecord) {
  FakeHost host;
  host.caption = ShowMainWindowCaption();
  NotifyIconData record;
  // The caption claims the tray although nothing was added. The record goes out as it is; the way
  // back does not fill it.
  bar::ToggleTray(host, record);
  ASSERT_EQ(host.records.size(), 1U);
  EXPECT_EQ(host.records[0], NotifyIconData{});
}

TEST(ToggleTray, RefusedIconKeepsTheTaskbarEntryAndTheCaption) {
  FakeHost host;
  host.notifyIconSucceeds = false;
  NotifyIconData record;
  bar::ToggleTray(host, record);
  // A refused icon undoes the hiding (5) but not the minimising: there is no Restore, so the bar
  // is left minimised with its caption unchanged.
  EXPECT_EQ(host.calls, (Calls{"Minimize", "ShowApplicationWindow 0", "ShellNotifyIcon 0",
                               "ShowApplicationWindow 5"}));
  EXPECT_EQ(host.caption, MinimizeCaption());

  // The bar came back from the taskbar; the next toggle tries the tray again.
  host.calls.clear();
  host.notifyIconSucceeds = true;
  bar::ToggleTray(host, record);
  EXPECT_EQ(host.calls.front(), "Minimize");
  EXPECT_EQ(host.caption, ShowMainWindowCaption());
}

TEST(ToggleTray, UsesTheProgramsRecordByDefault) {
  FakeHost host;
  // Without a record argument the toggle fills bar::TrayIconData, which outlives this test and
  // stays filled after it.
  bar::ToggleTray(host);
  EXPECT_EQ(bar::TrayIconData, FilledRecord());
  bar::ToggleTray(host);
  EXPECT_EQ(bar::TrayIconData, FilledRecord()) << "the way back leaves the record as it was";
}

TEST(RemoveTrayIconAtExit, OnlyWhileTheBarIsInTheTray) {
  FakeHost host;
  const NotifyIconData record = FilledRecord();
  // The record is filled, yet nothing is sent: the caption decides, not the record.
  bar::RemoveTrayIconAtExit(host, record);
  EXPECT_TRUE(host.calls.empty());

  host.caption = ShowMainWindowCaption();
  bar::RemoveTrayIconAtExit(host, record);
  EXPECT_EQ(host.calls, (Calls{"ShellNotifyIcon 2"}));
  ASSERT_EQ(host.records.size(), 1U);
  EXPECT_EQ(host.records[0], record);
}

TEST(TrayNotify, RightPressOpensTheMenuAtThePointer) {
  FakeHost host;
  bar::TrayNotify(user::WM_RBUTTONDOWN, host, host);
  EXPECT_EQ(host.calls, (Calls{"PopupMenu1At 1234,767"}));
}

TEST(TrayNotify, EveryOtherEventIsIgnored) {
  // Zero and the value with all bits set stand for events that are no mouse message at all.
  for (const std::uint32_t event :
       {user::WM_MOUSEMOVE, user::WM_LBUTTONDOWN, user::WM_LBUTTONUP, user::WM_LBUTTONDBLCLK,
        user::WM_RBUTTONUP, user::WM_RBUTTONDBLCLK, user::WM_MBUTTONDOWN, 0U, 0xFFFFFFFFU}) {
    FakeHost host;
    bar::TrayNotify(event, host, host);
    EXPECT_TRUE(host.calls.empty()) << "event 0x" << std::hex << event;
  }
}

TEST(TrayNotify, NotificationAreaGoneBringsTheBarBackAsN1Does) {
  FakeHost host;
  host.caption = ShowMainWindowCaption();
  bar::TrayNotify(tray::NIN_AREAGONE, host, host);
  EXPECT_EQ(host.calls, (Calls{"ShellNotifyIcon 2", "ShowApplicationWindow 5", "Restore",
                               "SetN1Caption " + MinimizeCaption()}));
  EXPECT_EQ(host.caption, MinimizeCaption());
}

TEST(TrayNotify, NotificationAreaGoneWhileTheBarIsOnScreenChangesNothing) {
  FakeHost host;
  // A plain toggle would put the bar into the tray here, so the caption has to be looked at first.
  bar::TrayNotify(tray::NIN_AREAGONE, host, host);
  EXPECT_TRUE(host.calls.empty());
}

TEST(BringBarBack, FromTheTrayAsN1AndFromTheTaskbarByRestoring) {
  FakeHost inTray;
  inTray.caption = ShowMainWindowCaption();
  bar::BringBarBack(inTray);
  EXPECT_EQ(inTray.calls, (Calls{"ShellNotifyIcon 2", "ShowApplicationWindow 5", "Restore",
                                 "SetN1Caption " + MinimizeCaption()}));

  // On screen, or minimised to the taskbar when there was no tray: N1 is
  // left as it is.
  FakeHost elsewhere;
  bar::BringBarBack(elsewhere);
  EXPECT_EQ(elsewhere.calls, (Calls{"ShowApplicationWindow 5", "Restore"}));
  EXPECT_EQ(elsewhere.caption, MinimizeCaption());
}

TEST(NotifyIconData, StartsAllZero) {
  const NotifyIconData record;
  // The OR of the six fields is zero only if each of them is zero.
  EXPECT_EQ(record.cbSize | record.hWnd | record.uID | record.uFlags | record.uCallbackMessage |
                record.hIcon,
            0U);
  EXPECT_EQ(record.szTip, (std::array<std::uint8_t, NotifyIconData::kTipSize>{}));
}

TEST(NotifyIconData, FilledRecordHasTheWindowIconCallbackAndTooltip) {
  const NotifyIconData record = FilledRecord();
  // Six four-byte fields make 24 bytes, and the tooltip's 64 bring it to 88.
  EXPECT_EQ(record.cbSize, 88U);
  EXPECT_EQ(record.hWnd, kWindow);
  EXPECT_EQ(record.uID, 0U);
  EXPECT_EQ(record.uFlags, 7U); // message, icon, tip
  EXPECT_EQ(record.uCallbackMessage, 0x0464U);
  EXPECT_EQ(record.hIcon, kIcon);
  // Eight bytes, a bracket, eight bytes and a bracket make 18, which is where the check for zeros
  // starts.
  EXPECT_EQ(record.Tip(), "\xD1\xD2\xD6\xDB\xCB\xD1\xCB\xF7("
                          "\xBF\xC2\xD4\xAD\xD6\xC6\xD7\xF7)"); // 岩舟搜索(柯原制作)
  // The rest of the tooltip's 64 bytes is zero.
  EXPECT_TRUE(std::all_of(record.szTip.begin() + 18, record.szTip.end(),
                          [](std::uint8_t byte) { return byte == 0; }));
}

TEST(NotifyIconData, FillingOverwritesEveryField) {
  NotifyIconData record;
  // Every field starts dirty: a fill that skipped the fields that end as zero would leave uID at
  // 0xFFFFFFFF and the end of the tooltip at 0xFF.
  record.cbSize = record.hWnd = record.uID = record.uFlags = record.uCallbackMessage =
      record.hIcon = 0xFFFFFFFF;
  record.szTip.fill(0xFF);
  bar::FillForTray(record, kWindow, kIcon);
  EXPECT_EQ(record, FilledRecord());
}

TEST(NotifyIconData, TipEndsAtTheFirstZeroOrTheLastByte) {
  NotifyIconData record;
  EXPECT_EQ(record.Tip(), "");
  // With no zero byte in the array, Tip has to stop at its end and give all 64 characters.
  record.szTip.fill('a');
  EXPECT_EQ(record.Tip(), std::string(NotifyIconData::kTipSize, 'a'));
  record.szTip[3] = 0;
  EXPECT_EQ(record.Tip(), "aaa");
}

} // namespace
