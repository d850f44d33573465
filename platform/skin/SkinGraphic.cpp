#include "platform/skin/SkinGraphic.h"

#include "platform/base/Exceptions.h"
#include "platform/logging/Categories.h"
#include "platform/skin/SkinEngine.h"
#include "platform/skin/SkinForm.h"

#include <QPainter>
#include <QWidget>

namespace skin {
namespace {

QString ControlName(const QWidget *control) {
  if (!control->objectName().isEmpty())
    return control->objectName();
  return QString::fromLatin1(control->metaObject()->className());
}

} // namespace

const QPixmap &ControlGraphic(const QWidget *control, const QString &name, qreal devicePixelRatio) {
  const TSkinForm *surface = nullptr;
  for (const QWidget *up = control->parentWidget(); up && !surface; up = up->parentWidget())
    surface = qobject_cast<const TSkinForm *>(up);
  if (!surface)
    throw vcl::Exception(QStringLiteral("Skin control %1 lies on no skin surface (TSkinForm)")
                             .arg(ControlName(control))
                             .toStdString());
  const TSkinEngine &engine = surface->SkinEngine();
  const auto withControl = [control](const vcl::Exception &error) {
    return QStringLiteral("Skin control %1: %2")
        .arg(ControlName(control), QString::fromStdString(error.what()))
        .toStdString();
  };
  try {
    return engine.Graphic(name, devicePixelRatio);
  } catch (const vcl::EFOpenError &error) {
    throw vcl::EFOpenError(withControl(error));
  } catch (const vcl::EInvalidGraphic &error) {
    throw vcl::EInvalidGraphic(withControl(error));
  }
}

void PaintGraphic(QPainter &painter, const QWidget *control, const QString &name, QRect source,
                  bool center) {
  try {
    const QPixmap &graphic = ControlGraphic(control, name, painter.device()->devicePixelRatio());
    if (source.isEmpty())
      source = QRect(QPoint(), graphic.deviceIndependentSize().toSize());
    QPoint at;
    if (center)
      at = QPoint((control->width() - source.width()) / 2,
                  (control->height() - source.height()) / 2);
    const qreal density = graphic.devicePixelRatio();
    painter.drawPixmap(
        QRectF(at, source.size()), graphic,
        QRectF(QPointF(source.topLeft()) * density, QSizeF(source.size()) * density));
  } catch (const vcl::Exception &error) {
    qCWarning(logging::Skin, "%s", error.what());
  }
}

} // namespace skin
