#pragma once

#include "bar/AutoHide.h"
#include "bar/MinimizeCheck.h"
#include "bar/TrayToggle.h"
#include "platform/vcl/Form.h"
#include "platform/x11/PointerCrossings.h"
#include "platform/x11/TopEdge.h"
#include "search/SearchCommand.h"

#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TForm1;
}

// The search bar: a borderless, always-on-top strip with the engine box,
// the query box and the skin buttons.
class TForm1 : public vcl::TForm,
               private search::SearchBar,
               private bar::AutoHideWindow,
               private bar::TrayHost,
               private bar::TrayMenuHost,
               private bar::MinimizeCheckWindow {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

  // The components, declared in Unit1.ui:
  //   SkinEngine1  skin store          SkinForm1    surface
  //   SkinImage1   background          SkinLabel1   title
  //   ComboBox1    engine              Edit1        query
  //   SkinButton1  search              SkinButton2  minimise (to the tray)
  //   SkinButton3  close               Timer1       auto-hide (50 ms)
  //   PopupMenu1   tray menu, with N1 minimise/show (its caption tells
  //                which), N2 about, N4 quit
  const Ui::TForm1 &Controls() const { return *ui; }

  // The bar's own top and height, inside any frame a window manager draws
  // (vcl::TForm::Top() and Height() are the frame's), as the auto-hide moves it.
  int ClientTop() const override;
  int ClientHeight() const override;
  void SetClientTop(int top) override;

public slots:
  void SkinButton1Click();
  void SkinButton3Click();

  // The tray: the minimise button, the tray menu's items and the tray
  // icon's callback message (0x0464, the mouse event in lParam).
  void N1Click();
  void SkinButton2Click();
  void N2Click();
  void N4Click();
  void WMTrayNotify(std::uint32_t lParam);

  // Back on screen and in front, from the tray or the taskbar: the program
  // was started again.
  void BringBack();

  // Top-edge auto-hide.
  void Timer1Timer();
  // The engine list must not let a docked bar slide away while it is open.
  void ComboBox1DropDown();
  void ComboBox1CloseUp();
  // Nor the query box's menu, or an input method's candidates.
  void Edit1PopupOpened();
  void Edit1PopupClosed();

protected:
  void enterEvent(QEnterEvent *event) override;
  bool event(QEvent *event) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  // search::SearchBar: the query, the engine, and what a search does.
  std::string QueryText() const override;
  std::string EngineText() const override;
  void ShowMessage(const std::string &text) override;
  void OpenAddress(const std::string &address) override;

  // bar::TrayHost: N1's caption, the handles, minimising and the tray icon.
  std::string N1Caption() const override;
  void SetN1Caption(const std::string &caption) override;
  std::uint32_t MainWindowHandle() const override;
  std::uint32_t ApplicationIconHandle() const override;
  void Minimize() override;
  void Restore() override;
  void ShowApplicationWindow(int showCommand) override;
  bool ShellNotifyIcon(std::uint32_t message, const bar::NotifyIconData &record) override;

  // bar::TrayMenuHost: where the tray menu opens.
  geometry::Point CursorPos() const override;
  void PopupMenu1At(geometry::Point screenPosition) override;

  // bar::AutoHideWindow (its top and height are public, above).
  int EdgeTop() const override;
  bool MoveHeld() const override;
  void SetTimerEnabled(bool enabled) override;

  // bar::MinimizeCheckWindow: a minimise the window manager ignores puts the
  // bar away at the edge.
  bool StillOnScreen() const override;
  void SetMinimizeCheckTimerEnabled(bool enabled) override;
  void PutAway() override;

  void WakeTimer1();
  // The work area from `top` down, on the screen the bar is on (or the
  // primary one, if it is on none).
  QRect WorkArea(int top) const;
  // The screens changed: a bar left outside them comes back.
  void KeepOnScreen();

  std::unique_ptr<Ui::TForm1> ui;
  bar::AutoHide autoHide_{*this};
  x11::TopEdge *topEdge_ = new x11::TopEdge(this, bar::kMostShownAtRest);
  x11::PointerCrossings crossings_{*this};
  // Where the bar was when it last went into the tray or the taskbar.
  std::optional<QPoint> placeBeforeMinimize_;
  bar::MinimizeCheck minimizeCheck_{*this};
  QTimer minimizeCheckTimer_;
};

extern TForm1 *Form1;
