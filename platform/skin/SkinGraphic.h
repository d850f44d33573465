#pragma once

// Shared by the skin controls; not part of the library's interface.

#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace skin {

// The graphic `name` of `control` for a device of the given pixel ratio, from
// the engine of its nearest skin surface. Throws vcl::Exception naming the
// control when there is no surface or engine, or when the engine cannot load
// the graphic.
const QPixmap &ControlGraphic(const QWidget *control, const QString &name,
                              qreal devicePixelRatio = 1);

// Paints the part `source` (in the control's pixels) of the control's graphic
// (all of it when `source` is empty) at the control's top left, or centred in
// it when `center`, from the picture that fits the painter's device pixel
// ratio. A broken skin paints nothing and warns in the category yz.skin.
void PaintGraphic(QPainter &painter, const QWidget *control, const QString &name, QRect source,
                  bool center);

} // namespace skin
