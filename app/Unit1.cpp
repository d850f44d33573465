#include "app/Unit1.h"

#include "about/Unit2.h"
#include "bar/OnScreen.h"
#include "bar/TrayConstants.h"
#include "platform/logging/Categories.h"
#include "platform/shell/Shell.h"
#include "platform/text/Codepage936.h"
#include "platform/tray/NotifyIcon.h"
#include "platform/user/Windowing.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EditPopups.h"
#include "platform/x11/Placement.h"
#include "platform/x11/WindowState.h"
#include "search/SearchAddress.h"
#include "search/SearchEngines.h"
#include "ui_Unit1.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

TForm1 *Form1 = nullptr;

namespace {

geometry::Rect ToRect(const QRect &rect) {
  return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QPoint ToQPoint(geometry::Point point) {
  return {point.x, point.y};
}

} // namespace

TForm1::TForm1(QWidget *parent) : vcl::TForm(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  const QString declaredEngine = ui->ComboBox1->currentText();
  for (const std::u16string_view label : search::SearchEngineLabels)
    ui->ComboBox1->addItem(QStringView(label).toString());
  ui->ComboBox1->setCurrentText(declaredEngine);
  Load();
  ui->Edit1->setMaxLength(search::kMaxQueryLength);
  x11::KeepPlaceWhenShown(this);
  x11::KeepShownAcrossWindowManagers(this);
  crossings_.OnPointerArrived([this] { CMMouseEnter(); });
  minimizeCheckTimer_.setInterval(bar::kMinimizeCheckIntervalMs);
  connect(&minimizeCheckTimer_, &QTimer::timeout, this, [this] { minimizeCheck_.Check(); });
  ui->Edit1->setFocus();
  auto *edit1Popups = new vcl::TEditPopups(ui->Edit1);
  connect(edit1Popups, &vcl::TEditPopups::PopupOpened, this, &TForm1::Edit1PopupOpened);
  connect(edit1Popups, &vcl::TEditPopups::PopupClosed, this, &TForm1::Edit1PopupClosed);
  user::SetMessageHandler(this, bar::WM_TRAYNOTIFY, [this](const user::TMessage &message) {
    WMTrayNotify(static_cast<std::uint32_t>(message.LParam));
  });
  const auto watchScreen = [this](QScreen *screen) {
    connect(screen, &QScreen::geometryChanged, this, &TForm1::KeepOnScreen);
    connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::KeepOnScreen);
    connect(screen, &QScreen::geometryChanged, this, &TForm1::WakeTimer1);
    connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::WakeTimer1);
  };
  for (QScreen *screen : QGuiApplication::screens())
    watchScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, watchScreen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, &TForm1::WakeTimer1);
  // A removed screen leaves the bar where it was until the toolkit has moved
  // its window to another one.
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TForm1::KeepOnScreen,
          Qt::QueuedConnection);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TForm1::WakeTimer1,
          Qt::QueuedConnection);
}

TForm1::~TForm1() {
  // The engine list or the query box's menu may still be open; its closing
  // must not reach a window that is half gone.
  ui->ComboBox1->disconnect(this);
  ui->Edit1->findChild<vcl::TEditPopups *>()->disconnect(this);
  bar::RemoveTrayIconAtExit(*this);
}

void TForm1::SkinButton1Click() {
  search::RunSearchCommand(*this);
}

void TForm1::SkinButton3Click() {
  close();
}

std::string TForm1::QueryText() const {
  return text::ToCp936(ui->Edit1->text());
}

std::string TForm1::EngineText() const {
  return text::ToCp936(ui->ComboBox1->currentText());
}

void TForm1::ShowMessage(const std::string &text) {
  vcl::ShowMessage(text::FromCp936(text));
}

void TForm1::OpenAddress(const std::string &address) {
  shell::ShellExecuteA(winId(), nullptr, address.c_str(), nullptr, nullptr, shell::SW_SHOWNORMAL);
}

void TForm1::N1Click() {
  bar::ToggleTray(*this);
}

void TForm1::SkinButton2Click() {
  bar::ToggleTray(*this);
}

void TForm1::N2Click() {
  Form2->ShowAbout();
}

void TForm1::N4Click() {
  close();
}

void TForm1::WMTrayNotify(std::uint32_t lParam) {
  bar::TrayNotify(lParam, *this, *this);
}

void TForm1::BringBack() {
  if (placeBeforeMinimize_ && isHidden()) {
    // Straight back to its place in the work area, not first where it went
    // away: shown over a panel at the top edge, it would lie for a moment
    // under a pointer there.
    const QRect frame(*placeBeforeMinimize_ - topEdge_->ClientOffset(), frameGeometry().size());
    placeBeforeMinimize_ =
        ToQPoint(bar::WholeInside(ToRect(frame), ToRect(WorkArea(topEdge_->WorkAreaTop())))) +
        topEdge_->ClientOffset();
    move(*placeBeforeMinimize_ - topEdge_->ClientOffset());
  }
  bar::BringBarBack(*this);
  autoHide_.Stop();
  const QPoint inside = ToQPoint(
      bar::WholeInside(ToRect(frameGeometry()), ToRect(WorkArea(topEdge_->WorkAreaTop()))));
  if (inside != pos())
    topEdge_->MoveTo(inside + topEdge_->ClientOffset());
  ui->Edit1->setFocus();
  raise();
  activateWindow();
}

void TForm1::KeepOnScreen() {
  if (!isVisible())
    return;
  const QPoint kept =
      ToQPoint(bar::KeptInside(ToRect(frameGeometry()), ToRect(WorkArea(topEdge_->Edge()))));
  if (kept != pos())
    topEdge_->MoveTo(kept + topEdge_->ClientOffset());
}

QRect TForm1::WorkArea(int top) const {
  const QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return frameGeometry();
  QRect area = screen->availableGeometry();
  area.setTop(top);
  return area;
}

std::string TForm1::N1Caption() const {
  return text::ToCp936(ui->N1->text());
}

void TForm1::SetN1Caption(const std::string &caption) {
  ui->N1->setText(text::FromCp936(caption));
}

std::uint32_t TForm1::MainWindowHandle() const {
  return static_cast<std::uint32_t>(winId());
}

std::uint32_t TForm1::ApplicationIconHandle() const {
  return vcl::Application->IconHandle();
}

void TForm1::Minimize() {
  // The toolkit may not have heard yet where the window manager put it.
  placeBeforeMinimize_ = x11::PlaceOnScreen(*this).value_or(geometry().topLeft());
  x11::NoteMinimiseAskedFor();
  vcl::Application->Minimize();
  minimizeCheck_.Requested();
}

void TForm1::Restore() {
  minimizeCheck_.Cancel();
  vcl::Application->Restore();
  x11::DropStaleHiddenState(*this);
  if (placeBeforeMinimize_)
    topEdge_->ReturnTo(*std::exchange(placeBeforeMinimize_, std::nullopt));
}

void TForm1::ShowApplicationWindow(int showCommand) {
  user::ShowWindow(vcl::Application->Handle(), showCommand);
}

bool TForm1::ShellNotifyIcon(std::uint32_t message, const bar::NotifyIconData &record) {
  // Notification areas that draw an icon's menu themselves offer PopupMenu1's items.
  tray::SetNotifyIconMenu(record.hWnd, ui->PopupMenu1);
  return tray::Shell_NotifyIconA(message, record);
}

// The pointer as the tray event found it: where the notification area said
// the user asked for the menu, else where the pointer is.
geometry::Point TForm1::CursorPos() const {
  const QPoint point = user::GetMessagePos();
  return {point.x(), point.y()};
}

void TForm1::PopupMenu1At(geometry::Point screenPosition) {
  ui->PopupMenu1->popup(ToQPoint(screenPosition));
}

// Shown again, the bar may be mapped for a moment where it went away (over a
// panel at the top edge, say) before it moves: a crossing there, with the
// pointer outside the place the server has the bar at now, is no pointer
// entering the bar.
void TForm1::enterEvent(QEnterEvent *event) {
  const QRect onServer(x11::PlaceOnScreen(*this).value_or(geometry().topLeft()), size());
  if (onServer.contains(event->globalPosition().toPoint()))
    vcl::TForm::enterEvent(event);
}

void TForm1::CMMouseEnter() {
  // Shown again under where the pointer last left it: it counts once the
  // pointer is seen there.
  if (crossings_.EnterWithoutPointer())
    return;
  const bool moveLoopEnded = crossings_.EnterEndedGrab() || crossings_.MoveLoopTookPointer();
  autoHide_.MouseEnter(moveLoopEnded ? bar::Arrival::GrabEnded : bar::Arrival::Entered);
}

void TForm1::CMMouseLeave() {
  autoHide_.MouseLeave(crossings_.MoveLoopTookPointer());
}

bool TForm1::event(QEvent *event) {
  // Pressed where the bar is dragged from.
  if (event->type() == QEvent::NonClientAreaMouseButtonPress) {
    crossings_.Pressed();
    autoHide_.DragStarted();
  }
  return vcl::TForm::event(event);
}

void TForm1::Timer1Timer() {
  autoHide_.Tick();
  if (autoHide_.AtRest())
    ui->Timer1->Rest();
}

// A resting Timer1 ticks again as soon as anything its tick reads changes:
// the bar's place or size, the screens, or the pointer crossing the bar.
void TForm1::WakeTimer1() {
  ui->Timer1->Wake();
}

void TForm1::moveEvent(QMoveEvent *event) {
  vcl::TForm::moveEvent(event);
  WakeTimer1();
}

void TForm1::resizeEvent(QResizeEvent *event) {
  vcl::TForm::resizeEvent(event);
  WakeTimer1();
}

void TForm1::ComboBox1DropDown() {
  autoHide_.PopupOpened();
}

void TForm1::ComboBox1CloseUp() {
  autoHide_.PopupClosed(frameGeometry().contains(QCursor::pos()));
}

void TForm1::Edit1PopupOpened() {
  autoHide_.PopupOpened();
}

void TForm1::Edit1PopupClosed() {
  autoHide_.PopupClosed(frameGeometry().contains(QCursor::pos()));
}

// The auto-hide counts the bar itself, not a title bar a window manager
// insists on drawing over it: the strip left showing is the bar's own, where
// the pointer reaches it. Without a frame the two are the same.
int TForm1::ClientTop() const {
  return geometry().top();
}

int TForm1::ClientHeight() const {
  return height();
}

int TForm1::EdgeTop() const {
  return topEdge_->Edge();
}

void TForm1::SetClientTop(int top) {
  topEdge_->MoveTo(top);
}

bool TForm1::MoveHeld() const {
  return topEdge_->MoveHeld();
}

bool TForm1::StillOnScreen() const {
  return x11::IsViewable(*this);
}

void TForm1::SetMinimizeCheckTimerEnabled(bool enabled) {
  if (enabled)
    minimizeCheckTimer_.start();
  else
    minimizeCheckTimer_.stop();
}

void TForm1::PutAway() {
  qCDebug(logging::App, "the window manager left the bar on screen: put away at the top edge");
  // Not minimised after all: the bar is on screen with its taskbar entry.
  placeBeforeMinimize_.reset();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  autoHide_.PutAway();
}

void TForm1::SetTimerEnabled(bool enabled) {
  ui->Timer1->SetEnabled(enabled);
  if (enabled)
    WakeTimer1();
}
