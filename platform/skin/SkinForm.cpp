#include "SkinForm.h"

#include "SkinButton.h"
#include "SkinEngine.h"
#include "SkinGraphic.h"
#include "SkinImage.h"
#include "WindowDrag.h"
#include "vcl/Exceptions.h"

#include <QMouseEvent>

TSkinForm::TSkinForm(QWidget *parent) : QWidget(parent) {}

void TSkinForm::setEngine(const QString &engine) {
  m_engine = engine;
  update();
}

TSkinEngine *TSkinForm::SkinEngine() const {
  if (m_engine.isEmpty())
    return nullptr;
  return window()->findChild<TSkinEngine *>(m_engine);
}

void TSkinForm::Loaded() {
  window()->resize(size());

  if (!SkinEngine())
    throw vcl::Exception(
        QStringLiteral("Skin surface %1 names the skin engine \"%2\", which its window lacks")
            .arg(objectName(), m_engine)
            .toStdString());
  for (const auto *image : findChildren<TSkinImage *>())
    skin::ControlGraphic(image, image->GraphicName());
  for (const auto *button : findChildren<TSkinButton *>())
    skin::ControlGraphic(button, button->GraphicName());
}

void TSkinForm::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && m_windowDrag)
    skin::StartWindowDrag(this, *event);
  event->accept();
}
