#include "platform/tray/NotifyIcon.h"

#include "platform/logging/Categories.h"
#include "platform/text/Codepage936.h"
#include "platform/tray/StatusNotifierItemRelay.h"
#include "platform/user/Icons.h"
#include "platform/user/Windowing.h"
#include "platform/x11/SystemTray.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tray {
namespace {

std::optional<std::uint32_t> MouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
  case QSystemTrayIcon::Context:
    return user::WM_RBUTTONDOWN;
  case QSystemTrayIcon::Trigger:
    return user::WM_LBUTTONDOWN;
  case QSystemTrayIcon::DoubleClick:
    return user::WM_LBUTTONDBLCLK;
  case QSystemTrayIcon::MiddleClick:
    return user::WM_MBUTTONDOWN;
  case QSystemTrayIcon::Unknown:
    break;
  }
  return std::nullopt;
}

using IconKey = std::pair<std::uint32_t, std::uint32_t>; // hWnd, uID

struct ShownIcon {
  QPointer<QSystemTrayIcon> icon;
  // A StatusNotifierItem icon is kept when taken out, and shown again at the
  // next add: Qt keeps part of what it exports for each new icon until the
  // program ends, so a new icon per trip into the area would pile up.
  bool keptWhenTakenOut = false;
};

constexpr QLatin1String kStatusNotifierWatcher("org.kde.StatusNotifierWatcher");
constexpr QLatin1String kStatusNotifierWatcherPath("/StatusNotifierWatcher");
// How long the user interface waits for the watcher to say whether a host
// shows its items. A panel that does not answer by then is hung, and counts
// as no notification area: the bar goes to the taskbar instead. (GNOME Shell
// answers from its compositor's thread, which a busy machine can hold up
// for a good part of this.)
constexpr int kWatcherAnswerMs = 200;

bool StatusNotifierWatcherOnBus() {
  const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
  return bus != nullptr && bus->isServiceRegistered(QString(kStatusNotifierWatcher)).value();
}

QDBusMessage HostRegisteredQuery() {
  QDBusMessage query = QDBusMessage::createMethodCall(
      QString(kStatusNotifierWatcher), QString(kStatusNotifierWatcherPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  query << QString(kStatusNotifierWatcher) << QStringLiteral("IsStatusNotifierHostRegistered");
  return query;
}

bool SaysHostRegistered(const QDBusMessage &reply) {
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
         reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

// Hosts that are not the watcher's own process own a bus name of their own,
// by the protocol's convention (plasmashell, lxqt-panel; GNOME Shell and
// xfce4-panel are watcher and host in one).
QStringList StatusNotifierHosts() {
  const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
  if (bus == nullptr)
    return {};
  QStringList hosts;
  for (const QString &name : bus->registeredServiceNames().value())
    if (name.startsWith(QLatin1String("org.kde.StatusNotifierHost-")) ||
        name.startsWith(QLatin1String("org.freedesktop.StatusNotifierHost-")))
      hosts << name;
  return hosts;
}

// A watcher that had hosts of its own name and has none now shows nothing,
// whatever it says (kded5's goes on saying a host is registered once
// plasmashell has died). `watcherWithNamedHosts` keeps the last such watcher.
bool WatcherLostItsHosts(QString &watcherWithNamedHosts) {
  const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
  if (bus == nullptr)
    return false;
  const QString watcher = bus->serviceOwner(QString(kStatusNotifierWatcher)).value();
  if (!StatusNotifierHosts().isEmpty()) {
    watcherWithNamedHosts = watcher;
    return false;
  }
  return !watcher.isEmpty() && watcher == watcherWithNamedHosts;
}

enum class StatusNotifierArea { None, Showing, Hung };

// Asked of the watcher itself, with a short wait: Qt's own question would
// block the user interface for 25 s on a hung panel, and a watcher whose
// host has gone (plasmashell died, kded5's watcher lives on) shows nothing.
StatusNotifierArea AskStatusNotifierArea(QString &watcherWithNamedHosts) {
  if (!StatusNotifierWatcherOnBus() || WatcherLostItsHosts(watcherWithNamedHosts))
    return StatusNotifierArea::None;
  const QDBusMessage reply =
      QDBusConnection::sessionBus().call(HostRegisteredQuery(), QDBus::Block, kWatcherAnswerMs);
  if (reply.type() == QDBusMessage::ErrorMessage &&
      reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
    return StatusNotifierArea::Hung;
  return SaysHostRegistered(reply) ? StatusNotifierArea::Showing : StatusNotifierArea::None;
}

// Tells the icon's window, once, that the notification area holding the icon
// went away: the embedding area's process ended (Qt then hides the icon's
// window), the StatusNotifierItem watcher left the session bus, or its last
// host did.
class AreaWatcher : public QObject {
  Q_OBJECT
public:
  static constexpr QLatin1String kName{"AreaWatcher"};

  AreaWatcher(QSystemTrayIcon *icon, std::function<void()> onAreaGone)
      : QObject(icon), areaGone_(std::move(onAreaGone)) {
    setObjectName(kName);
  }

  void WatchEmbedding(QWidget *embedded) { embedded->installEventFilter(this); }

  void WatchStatusNotifierWatcher() {
    auto *watcher =
        new QDBusServiceWatcher(QString(kStatusNotifierWatcher), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { Gone(); });
    QDBusConnection::sessionBus().connect(
        QString(kStatusNotifierWatcher), QString(kStatusNotifierWatcherPath),
        QString(kStatusNotifierWatcher), QStringLiteral("StatusNotifierHostUnregistered"), this,
        SLOT(AskWhetherAHostIsLeft()));
    // A watcher may outlive its host and go on saying one is registered
    // (kded5's, when plasmashell dies): the hosts' own bus names tell.
    hosts_ = new QDBusServiceWatcher(this);
    hosts_->setConnection(QDBusConnection::sessionBus());
    hosts_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(hosts_, &QDBusServiceWatcher::serviceUnregistered, this, &AreaWatcher::WatchHostsLeft);
    hosts_->setWatchedServices(StatusNotifierHosts());
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Hide)
      Gone();
    return QObject::eventFilter(watched, event);
  }

private slots:
  // A host left; the item is still shown while another is there. Asked
  // without waiting: the answer comes back through the event loop.
  void AskWhetherAHostIsLeft() {
    auto *answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(HostRegisteredQuery()), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
              call->deleteLater();
              if (!SaysHostRegistered(call->reply()))
                Gone();
            });
  }

private:
  // A host left: the ones there now are watched instead, and with none
  // left nobody shows the icon. Watchers whose hosts own no such name are
  // followed through the watcher alone.
  void WatchHostsLeft() {
    const QStringList hosts = StatusNotifierHosts();
    if (hosts.isEmpty())
      Gone();
    else
      hosts_->setWatchedServices(hosts);
  }

  void Gone() {
    if (std::exchange(told_, true))
      return;
    areaGone_();
  }

  std::function<void()> areaGone_;
  QDBusServiceWatcher *hosts_ = nullptr;
  bool told_ = false;
};

// Taking an icon out hides its window: the watcher goes first, so that this
// is not taken for the area going away.
void StopWatchingArea(QSystemTrayIcon *icon) {
  delete icon->findChild<AreaWatcher *>(AreaWatcher::kName, Qt::FindDirectChildrenOnly);
}

void DeleteIcon(QSystemTrayIcon *icon) {
  StopWatchingArea(icon);
  delete icon;
}

// A StatusNotifierItem host draws the menu itself, from the actions Qt
// exports on the session bus. The icon gets a menu of its own holding the
// same actions, so that the window's menu stays an ordinary pop-up. That
// menu is made once and kept with the window's menu: Qt exports a menu anew
// for each menu an icon is given.
void GiveHostDrawnMenu(QSystemTrayIcon *icon, QMenu *menu) {
  static constexpr QLatin1String kHostDrawn("HostDrawnMenu");
  auto *hostMenu = menu->findChild<QMenu *>(kHostDrawn, Qt::FindDirectChildrenOnly);
  if (hostMenu == nullptr) {
    hostMenu = new QMenu(menu);
    hostMenu->setObjectName(kHostDrawn);
    hostMenu->addActions(menu->actions());
  }
  if (icon->contextMenu() != hostMenu)
    icon->setContextMenu(hostMenu);
}

NotifyIconService &Service() {
  static NotifyIconService service;
  return service;
}

QSet<QWidget *> TopLevelWidgets() {
  const QWidgetList widgets = QApplication::topLevelWidgets();
  return {widgets.begin(), widgets.end()};
}

// On the X11 embedding protocol Qt draws the icon in a small window of its
// own, which it shows only once it has asked the notification area to take
// it in.
QWidget *EmbeddedIconWindow(const QSet<QWidget *> &before) {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (!before.contains(widget) && widget->objectName() == QLatin1String("QSystemTrayIconSys"))
      return widget;
  return nullptr;
}

// The icons this program has in the notification area, those kept for the
// next add, and the menus of their windows. The application object owns it:
// it is made at the first use, and takes the icons out when the message loop
// ends, before the application object takes the display down.
class NotificationArea : public QObject {
  Q_OBJECT

public:
  static constexpr QLatin1String kName{"NotificationArea"};

  // The application's, made when `make` and there is none yet; null without
  // an application object.
  static NotificationArea *Of(QCoreApplication *application, bool make) {
    if (application == nullptr)
      return nullptr;
    auto *area = application->findChild<NotificationArea *>(kName, Qt::FindDirectChildrenOnly);
    if (area == nullptr && make)
      area = new NotificationArea(application);
    return area;
  }

  bool Add(const NotifyIconData &record);
  bool Delete(const NotifyIconData &record);
  void SetMenu(std::uint32_t hWnd, QMenu *menu) { menus_[hWnd] = menu; }

private:
  explicit NotificationArea(QCoreApplication *application) : QObject(application) {
    setObjectName(kName);
    connect(application, &QCoreApplication::aboutToQuit, this, &NotificationArea::RemoveAll);
  }

  void TakeOut(const IconKey &key, QSystemTrayIcon *icon, bool keep) {
    if (!keep) {
      DeleteIcon(icon);
      return;
    }
    StopWatchingArea(icon);
    icon->hide();
    kept_[key] = icon;
  }

  QSystemTrayIcon *TakeKeptIcon(const IconKey &key) {
    const auto found = kept_.find(key);
    if (found == kept_.end())
      return nullptr;
    QSystemTrayIcon *icon = found->second.data();
    kept_.erase(found);
    return icon;
  }

  void RemoveAll() {
    for (auto &[key, shown] : icons_)
      if (!shown.icon.isNull())
        DeleteIcon(shown.icon.data());
    icons_.clear();
    for (auto &[key, icon] : kept_)
      delete icon.data();
    kept_.clear();
  }

  std::map<IconKey, ShownIcon> icons_;
  std::map<IconKey, QPointer<QSystemTrayIcon>> kept_;
  std::map<std::uint32_t, QPointer<QMenu>> menus_;
  QString watcherWithNamedHosts_;
};

bool NotificationArea::Add(const NotifyIconData &record) {
  const IconKey key{record.hWnd, record.uID};
  if (const auto existing = icons_.find(key); existing != icons_.end()) {
    if (!existing->second.icon.isNull())
      return false;
    icons_.erase(existing);
  }
  const QIcon picture =
      (record.uFlags & NIF_ICON) != 0 ? user::IconFromHandle(record.hIcon) : QIcon();
  // Qt settles on a protocol the first time it looks for a notification
  // area; asked while there is none, it would stay on the embedding protocol
  // for good, and miss a StatusNotifierItem host that starts later. Nor is
  // it asked while the watcher is hung: it would wait for it.
  if (picture.isNull())
    return false;
  const StatusNotifierArea statusNotifier = AskStatusNotifierArea(watcherWithNamedHosts_);
  if (statusNotifier == StatusNotifierArea::Hung) {
    qCDebug(logging::Tray, "the notification area did not answer within %d ms", kWatcherAnswerMs);
    return false;
  }
  const bool anyArea =
      statusNotifier == StatusNotifierArea::Showing || x11::SystemTraySelectionOwned();
  if (!anyArea || !QSystemTrayIcon::isSystemTrayAvailable()) {
    qCDebug(logging::Tray, "no notification area");
    return false;
  }

  QSystemTrayIcon *icon = TakeKeptIcon(key);
  if (icon == nullptr)
    icon = new QSystemTrayIcon(picture);
  else
    icon->setIcon(picture);
  const QString tip = (record.uFlags & NIF_TIP) != 0 ? text::FromCp936(record.Tip()) : QString();
  icon->setToolTip(tip);
  QObject::disconnect(icon, &QSystemTrayIcon::activated, nullptr, nullptr);
  const bool notify = (record.uFlags & NIF_MESSAGE) != 0;
  // A request from the area that says where it happened carries that point.
  const auto post = [window = WId{record.hWnd}, id = record.uID,
                     callback = record.uCallbackMessage](std::uint32_t event) {
    user::PostMessage(window, callback, id, std::intptr_t{event}, PointOfItemRequest());
  };
  if (notify) {
    QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                     [post](QSystemTrayIcon::ActivationReason reason) {
                       if (const auto mouse = MouseMessage(reason))
                         post(*mouse);
                     });
  }

  const QSet<QWidget *> before = TopLevelWidgets();
  icon->show();
  bool appeared = icon->isVisible();
  auto *areaWatcher = new AreaWatcher(icon, [post, notify] {
    if (notify)
      post(NIN_AREAGONE);
  });
  QWidget *embedded = EmbeddedIconWindow(before);
  if (embedded != nullptr) {
    appeared = appeared && embedded->isVisible();
    // Hosts that list their icons by name show the tooltip's text.
    embedded->setWindowTitle(tip);
    areaWatcher->WatchEmbedding(embedded);
  } else {
    // Qt settles on the StatusNotifierItem protocol for good once it has seen
    // a watcher; with the watcher or its host gone, nobody would show the
    // icon.
    appeared = appeared && statusNotifier == StatusNotifierArea::Showing;
    RelayStatusNotifierItemRequests();
    if (const auto menu = menus_.find(record.hWnd); menu != menus_.end() && !menu->second.isNull())
      GiveHostDrawnMenu(icon, menu->second.data());
    areaWatcher->WatchStatusNotifierWatcher();
  }
  const bool keep = embedded == nullptr;
  if (!appeared) {
    TakeOut(key, icon, keep);
    return false;
  }
  icons_[key] = {icon, keep};
  return true;
}

bool NotificationArea::Delete(const NotifyIconData &record) {
  const IconKey key{record.hWnd, record.uID};
  const auto found = icons_.find(key);
  if (found == icons_.end())
    return false;
  const ShownIcon shown = found->second;
  icons_.erase(found);
  if (shown.icon.isNull())
    return false;
  TakeOut(key, shown.icon.data(), shown.keptWhenTakenOut);
  return true;
}

} // namespace

bool Shell_NotifyIconA(std::uint32_t message, const NotifyIconData &record) {
  if (Service())
    return Service()(message, record);
  if (record.cbSize != NotifyIconData::kSize)
    return false;
  switch (message) {
  case NIM_ADD: {
    NotificationArea *area = NotificationArea::Of(QCoreApplication::instance(), true);
    return area != nullptr && area->Add(record);
  }
  case NIM_DELETE: {
    NotificationArea *area = NotificationArea::Of(QCoreApplication::instance(), false);
    return area != nullptr && area->Delete(record);
  }
  default:
    return false;
  }
}

void SetNotifyIconMenu(std::uint32_t hWnd, QMenu *menu) {
  if (NotificationArea *area = NotificationArea::Of(QCoreApplication::instance(), true))
    area->SetMenu(hWnd, menu);
}

OverrideNotifyIconService::OverrideNotifyIconService(NotifyIconService service)
    : ScopedHook(Service(), std::move(service)) {}

} // namespace tray

#include "NotifyIcon.moc"
