#pragma once

#include <QPoint>

#include <optional>

// Status notifier hosts that do not draw an item's menu themselves (swaybar)
// ask the item for it with ContextMenu(x, y), x and y the screen point where
// the menu belongs. Qt's item reports the request as a context activation
// and drops the point. A relay stands in for each of this program's items at
// the item's bus path: it notes the point of a request while Qt's item
// handles the request, and passes everything else (properties, methods,
// signals, introspection) through to Qt's item unchanged.
namespace tray {

// Puts a relay in front of every item of this program that Qt has
// registered on the bus since the last call (Qt registers an item anew each
// time its icon is shown). Where Qt's item is not what the relay knows, the
// item is left as it is, requests come without their point, and yz.tray
// says so once.
void RelayStatusNotifierItemRequests();

// While an item's request that carries a point (ContextMenu, Activate,
// SecondaryActivate) is being handled: that point, in screen coordinates.
std::optional<QPoint> PointOfItemRequest();

} // namespace tray
