#include "platform/skin/SkinForm.h"

#include "platform/base/Exceptions.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinEngine.h"
#include "platform/skin/SkinGraphic.h"
#include "platform/skin/SkinImage.h"
#include "platform/skin/WindowDrag.h"

#include <QMouseEvent>

TSkinForm::TSkinForm(QWidget *parent) : QWidget(parent) {}

void TSkinForm::SetEngine(const QString &engine) {
  engine_ = engine;
  update();
}

const TSkinEngine &TSkinForm::SkinEngine() const {
  const auto *engine = engine_.isEmpty() ? nullptr : window()->findChild<TSkinEngine *>(engine_);
  if (!engine)
    throw vcl::Exception(
        QStringLiteral("Skin surface %1 names the skin engine \"%2\", which its window lacks")
            .arg(objectName().isEmpty() ? QStringLiteral("(unnamed)") : objectName(), engine_)
            .toStdString());
  return *engine;
}

void TSkinForm::Loaded() {
  window()->resize(size());

  SkinEngine(); // a missing engine is reported even with no control on the surface
  // The pictures the controls will draw on the window's screen.
  for (const auto *image : findChildren<TSkinImage *>())
    skin::ControlGraphic(image, image->GraphicName(), image->devicePixelRatio());
  for (const auto *button : findChildren<TSkinButton *>())
    skin::ControlGraphic(button, button->GraphicName(), button->devicePixelRatio());
}

void TSkinForm::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && windowDrag_)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
