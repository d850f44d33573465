#include "ComboBox.h"

#include <QAbstractItemView>
#include <QEvent>

namespace vcl {

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent) {}

void TComboBox::showPopup() {
  // The list lives in a pop-up window of its own, made on first use; it may
  // close without hidePopup() (a click outside it), so its hiding is watched.
  QWidget *list = view()->window();
  if (list != list_) {
    if (list_)
      list_->removeEventFilter(this);
    list_ = list;
    list_->installEventFilter(this);
  }
  if (!droppedDown_) {
    droppedDown_ = true;
    emit DropDown();
  }
  QComboBox::showPopup();
  // An empty box shows no list (and a list gone meanwhile shows nothing).
  const QWidget *shown = list_.data();
  if (shown == nullptr || !shown->isVisible())
    Closed();
}

bool TComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == list_ && event->type() == QEvent::Hide)
    Closed();
  return QComboBox::eventFilter(watched, event);
}

void TComboBox::Closed() {
  if (!droppedDown_)
    return;
  droppedDown_ = false;
  emit CloseUp();
}

} // namespace vcl
