#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <functional>

namespace vcl {

// An icon of one picture of the given size that is only made when the icon
// is first drawn or asked for a pixmap, for a window that may never be shown.
QIcon DeferredIcon(QSize size, std::function<QPixmap()> make);

} // namespace vcl
