#include "platform/tray/StatusNotifierItemRelay.h"

#include "platform/base/ScopedHook.h"
#include "platform/logging/Categories.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace tray {
namespace {

constexpr QLatin1String kItemInterface("org.kde.StatusNotifierItem");
constexpr QLatin1String kItemPath("/StatusNotifierItem");
constexpr QLatin1String kPropertiesInterface("org.freedesktop.DBus.Properties");
// Qt numbers a program's items from 1 and names each item's own bus
// connection "org.kde.StatusNotifierItem-<pid>-<number>". This program keeps
// one icon per window, so its numbers stay far below this.
constexpr int kMaxItemNumber = 64;

// The requests that say where on the screen they were made.
constexpr QLatin1String kRequestsWithPoint[] = {
    QLatin1String("ContextMenu"), QLatin1String("Activate"), QLatin1String("SecondaryActivate")};
// QMetaMethod::invoke passes at most ten.
constexpr int kMaxArguments = 10;

std::optional<QPoint> &RequestPoint() {
  static std::optional<QPoint> point;
  return point;
}

void SayMenusOpenAtThePointer(const QString &why) {
  static bool said = false;
  if (std::exchange(said, true))
    return;
  qCWarning(logging::Tray).noquote()
      << "menus asked for by a notification area open at the pointer:" << why;
}

const char *ClassInfo(const QObject &object, const char *name) {
  const QMetaObject *meta = object.metaObject();
  const int index = meta->indexOfClassInfo(name);
  return index < 0 ? "" : meta->classInfo(index).value();
}

// Qt's adaptor that serves the item's interface on the bus.
QDBusAbstractAdaptor *ItemAdaptorOf(const QObject &item) {
  for (QObject *child : item.children()) {
    auto *adaptor = qobject_cast<QDBusAbstractAdaptor *>(child);
    if (adaptor != nullptr &&
        kItemInterface == QLatin1String(ClassInfo(*adaptor, "D-Bus Interface")))
      return adaptor;
  }
  return nullptr;
}

// The method's arguments as the bus spells them, or empty when a
// parameter has no bus type (the method cannot be called over the bus).
QString BusSignature(const QMetaMethod &method) {
  QString signature;
  for (int i = 0; i < method.parameterCount(); ++i) {
    const char *type = QDBusMetaType::typeToSignature(method.parameterMetaType(i));
    if (type == nullptr)
      return {};
    signature += QLatin1String(type);
  }
  return signature;
}

// A point from outside, taken into the screens' bounding rectangle: far
// outside it, the menu's placement would overflow the window system's
// 16-bit coordinates and land off the screen.
QPoint OntoTheScreens(int x, int y) {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return {x, y};
  const QRect desktop = screen->virtualGeometry();
  return {std::clamp(x, desktop.left(), desktop.right()),
          std::clamp(y, desktop.top(), desktop.bottom())};
}

// Qt offers an adaptor's public slots and invokable methods on the bus.
bool OfferedOnTheBus(const QMetaMethod &method) {
  return method.methodType() != QMetaMethod::Signal && method.access() == QMetaMethod::Public;
}

bool CanBeCalledOverTheBus(const QMetaMethod &method) {
  return method.returnMetaType() == QMetaType::fromType<void>() &&
         method.parameterCount() <= kMaxArguments &&
         (method.parameterCount() == 0 || !BusSignature(method).isEmpty());
}

bool IsTextSignal(const QMetaMethod &signal) {
  return signal.parameterCount() == 1 &&
         signal.parameterMetaType(0) == QMetaType::fromType<QString>();
}

// Empty when the relay can pass on all of the adaptor: its introspection,
// each of its methods and each of its signals.
QString WhatCannotBePassedOn(const QDBusAbstractAdaptor &adaptor) {
  if (*ClassInfo(adaptor, "D-Bus Introspection") == '\0')
    return QStringLiteral("Qt's item describes no interface");
  const QMetaObject *meta = adaptor.metaObject();
  if (meta->indexOfMethod("ContextMenu(int,int)") < 0)
    return QStringLiteral("Qt's item has no ContextMenu(int, int)");
  for (int i = QDBusAbstractAdaptor::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    const bool known = method.methodType() == QMetaMethod::Signal
                           ? method.parameterCount() == 0 || IsTextSignal(method)
                           : !OfferedOnTheBus(method) || CanBeCalledOverTheBus(method);
    if (!known)
      return QStringLiteral("Qt's item has an unknown member %1")
          .arg(QString::fromLatin1(method.methodSignature()));
  }
  return {};
}

// Stands at the item's path in place of Qt's item, on the item's own bus
// connection, and passes everything on to Qt's adaptor. It is a child of
// Qt's item and goes with it.
class ItemRelay : public QDBusVirtualObject {
  Q_OBJECT
public:
  static constexpr QLatin1String kName{"StatusNotifierItemRelay"};

  ItemRelay(QObject *item, QDBusAbstractAdaptor &adaptor, QString connectionName)
      : QDBusVirtualObject(item), adaptor_(&adaptor), connectionName_(std::move(connectionName)) {
    setObjectName(kName);
    const QMetaObject &relays = staticMetaObject;
    const QMetaMethod relay = relays.method(relays.indexOfSlot("RelaySignal()"));
    const QMetaMethod relayText = relays.method(relays.indexOfSlot("RelayTextSignal(QString)"));
    const QMetaObject *meta = adaptor.metaObject();
    for (int i = QDBusAbstractAdaptor::staticMetaObject.methodCount(); i < meta->methodCount();
         ++i) {
      const QMetaMethod signal = meta->method(i);
      if (signal.methodType() == QMetaMethod::Signal)
        connect(&adaptor, signal, this, IsTextSignal(signal) ? relayText : relay);
    }
  }

  QString introspect(const QString &) const override {
    return QString::fromUtf8(ClassInfo(*adaptor_, "D-Bus Introspection"));
  }

  // Introspection, and whatever is not the item's, is left to Qt.
  bool handleMessage(const QDBusMessage &call, const QDBusConnection &connection) override {
    if (call.interface() == kPropertiesInterface) {
      const std::optional<QDBusMessage> answer = PropertiesAnswer(call);
      if (answer)
        connection.send(*answer);
      return answer.has_value();
    }
    if (!call.interface().isEmpty() && call.interface() != kItemInterface)
      return false;
    const std::optional<QMetaMethod> method = MethodNamed(call.member());
    if (!method)
      return false;
    if (call.signature() == BusSignature(*method) && ArgumentsFit(*method, call.arguments())) {
      PassOn(*method, call.arguments());
      connection.send(call.createReply());
    } else {
      connection.send(call.createErrorReply(
          QDBusError::InvalidArgs,
          QStringLiteral("%1 takes (%2)").arg(call.member(), BusSignature(*method))));
    }
    return true;
  }

private slots:
  void RelaySignal() { Emit({}); }
  void RelayTextSignal(const QString &text) { Emit({text}); }

private:
  std::optional<QMetaMethod> MethodNamed(const QString &member) const {
    const QMetaObject *meta = adaptor_->metaObject();
    for (int i = QDBusAbstractAdaptor::staticMetaObject.methodCount(); i < meta->methodCount();
         ++i) {
      const QMetaMethod method = meta->method(i);
      if (OfferedOnTheBus(method) && method.name() == member.toUtf8())
        return method;
    }
    return std::nullopt;
  }

  static bool ArgumentsFit(const QMetaMethod &method, const QVariantList &arguments) {
    if (arguments.size() != method.parameterCount())
      return false;
    for (int i = 0; i < method.parameterCount(); ++i)
      if (arguments.at(i).metaType() != method.parameterMetaType(i))
        return false;
    return true;
  }

  static std::optional<QPoint> PointOf(const QMetaMethod &method, const QVariantList &arguments) {
    const bool saysWhere =
        std::find(std::begin(kRequestsWithPoint), std::end(kRequestsWithPoint),
                  QLatin1String(method.name())) != std::end(kRequestsWithPoint) &&
        method.parameterCount() == 2 && method.parameterMetaType(0) == QMetaType::fromType<int>() &&
        method.parameterMetaType(1) == QMetaType::fromType<int>();
    if (!saysWhere)
      return std::nullopt;
    return OntoTheScreens(arguments.at(0).toInt(), arguments.at(1).toInt());
  }

  void PassOn(const QMetaMethod &method, const QVariantList &arguments) {
    const QList<QByteArray> types = method.parameterTypes();
    std::array<QGenericArgument, kMaxArguments> passed{};
    for (int i = 0; i < method.parameterCount(); ++i)
      passed[static_cast<std::size_t>(i)] =
          QGenericArgument(types.at(i).constData(), arguments.at(i).constData());
    const vcl::ScopedHook<std::optional<QPoint>> point(RequestPoint(), PointOf(method, arguments));
    method.invoke(adaptor_, Qt::DirectConnection, passed[0], passed[1], passed[2], passed[3],
                  passed[4], passed[5], passed[6], passed[7], passed[8], passed[9]);
  }

  // The adaptor's own property, readable and with a bus type; else invalid.
  QVariant PropertyValue(const QByteArray &name) const {
    const QMetaObject *meta = adaptor_->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    if (index < QDBusAbstractAdaptor::staticMetaObject.propertyCount())
      return {};
    const QVariant value = meta->property(index).read(adaptor_);
    return value.isValid() && QDBusMetaType::typeToSignature(value.metaType()) != nullptr
               ? value
               : QVariant();
  }

  std::optional<QDBusMessage> PropertiesAnswer(const QDBusMessage &call) const {
    const QVariantList arguments = call.arguments();
    if (!call.signature().startsWith(QLatin1Char('s')))
      return std::nullopt;
    const QString interface = arguments.at(0).toString();
    if (!interface.isEmpty() && interface != kItemInterface)
      return std::nullopt;
    if (call.member() == QLatin1String("Get") && call.signature() == QLatin1String("ss")) {
      const QString name = arguments.at(1).toString();
      const QVariant value = PropertyValue(name.toUtf8());
      if (!value.isValid())
        return call.createErrorReply(
            QDBusError::UnknownProperty,
            QStringLiteral("No property %1 on %2").arg(name, kItemInterface));
      return call.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    if (call.member() == QLatin1String("GetAll") && call.signature() == QLatin1String("s")) {
      QVariantMap all;
      const QMetaObject *meta = adaptor_->metaObject();
      for (int i = QDBusAbstractAdaptor::staticMetaObject.propertyCount();
           i < meta->propertyCount(); ++i) {
        const QByteArray name = meta->property(i).name();
        if (const QVariant value = PropertyValue(name); value.isValid())
          all.insert(QString::fromLatin1(name), value);
      }
      return call.createReply(QVariant::fromValue(all));
    }
    if (call.member() == QLatin1String("Set"))
      return call.createErrorReply(
          QDBusError::PropertyReadOnly,
          QStringLiteral("The properties of %1 are read-only").arg(kItemInterface));
    return std::nullopt;
  }

  // Qt sends the adaptor's signals only from a path where its item stands,
  // so the relay sends them from there in its stead.
  void Emit(const QVariantList &arguments) {
    const QDBusConnection bus(connectionName_);
    if (!bus.isConnected())
      return; // the icon is hidden
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    QDBusMessage message = QDBusMessage::createSignal(QString(kItemPath), QString(kItemInterface),
                                                      QString::fromLatin1(signal.name()));
    message.setArguments(arguments);
    bus.send(message);
  }

  QDBusAbstractAdaptor *adaptor_;
  QString connectionName_;
};

// A relay for Qt's item, or none when the relay cannot pass all of it on.
ItemRelay *NewRelayFor(QObject *item, const QString &connectionName) {
  QDBusAbstractAdaptor *adaptor = ItemAdaptorOf(*item);
  if (adaptor == nullptr) {
    SayMenusOpenAtThePointer(QStringLiteral("Qt's item has no adaptor for %1").arg(kItemInterface));
    return nullptr;
  }
  if (const QString unknown = WhatCannotBePassedOn(*adaptor); !unknown.isEmpty()) {
    SayMenusOpenAtThePointer(unknown);
    return nullptr;
  }
  return new ItemRelay(item, *adaptor, connectionName);
}

// Takes the item's path over from Qt's item; Qt's item stays where it is
// when that cannot be done.
void StandInFrontOf(QObject *item, const QString &connectionName) {
  auto *relay = item->findChild<ItemRelay *>(ItemRelay::kName, Qt::FindDirectChildrenOnly);
  if (relay == nullptr)
    relay = NewRelayFor(item, connectionName);
  if (relay == nullptr)
    return;
  QDBusConnection bus(connectionName);
  bus.unregisterObject(QString(kItemPath));
  if (!bus.registerVirtualObject(QString(kItemPath), relay)) {
    bus.registerObject(QString(kItemPath), item, QDBusConnection::ExportAdaptors);
    delete relay;
    SayMenusOpenAtThePointer(QStringLiteral("the item's path could not be taken over"));
  }
}

} // namespace

void RelayStatusNotifierItemRequests() {
  bool anyItem = false;
  for (int number = 1; number <= kMaxItemNumber; ++number) {
    const QDBusConnection bus(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(number));
    if (!bus.isConnected())
      continue;
    anyItem = true;
    QObject *registered = bus.objectRegisteredAt(QString(kItemPath));
    if (registered != nullptr && qobject_cast<ItemRelay *>(registered) == nullptr)
      StandInFrontOf(registered, bus.name());
  }
  if (!anyItem)
    SayMenusOpenAtThePointer(QStringLiteral("no item of this program on its own bus connection"));
}

std::optional<QPoint> PointOfItemRequest() {
  return RequestPoint();
}

} // namespace tray

#include "StatusNotifierItemRelay.moc"
