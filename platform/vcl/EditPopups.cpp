#include "platform/vcl/EditPopups.h"

#include <QChildEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>

namespace vcl {

TEditPopups::TEditPopups(QLineEdit *edit) : QObject(edit), edit_(edit) {
  edit->installEventFilter(this);
}

bool TEditPopups::eventFilter(QObject *watched, QEvent *event) {
  if (watched == edit_) {
    switch (event->type()) {
    case QEvent::InputMethod:
      SetComposing(!static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty());
      break;
    case QEvent::FocusOut:
      // An input method ends the composition with the focus.
      SetComposing(false);
      break;
    case QEvent::ChildPolished:
      // The edit box makes its menu afresh, as its own child, each time;
      // it is polished just before it shows.
      if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child()))
        menu->installEventFilter(this);
      break;
    default:
      break;
    }
  } else if (qobject_cast<QMenu *>(watched) != nullptr) {
    if (event->type() == QEvent::Show)
      SetMenuOpen(true);
    else if (event->type() == QEvent::Hide)
      SetMenuOpen(false);
  }
  return QObject::eventFilter(watched, event);
}

void TEditPopups::SetComposing(bool composing) {
  if (composing == composing_)
    return;
  composing_ = composing;
  if (composing)
    emit PopupOpened();
  else
    emit PopupClosed();
}

void TEditPopups::SetMenuOpen(bool open) {
  if (open == menuOpen_)
    return;
  menuOpen_ = open;
  if (open)
    emit PopupOpened();
  else
    emit PopupClosed();
}

} // namespace vcl
