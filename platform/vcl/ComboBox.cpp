#include "platform/vcl/ComboBox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>

namespace vcl {
namespace {

// Draws the list's items as the style's own delegate does, each item as
// high as the box's ItemHeight says.
class FixedHeightItems : public QAbstractItemDelegate {
public:
  FixedHeightItems(QAbstractItemDelegate *styled, const TComboBox *box)
      : QAbstractItemDelegate(styled), styled_(styled), box_(box) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    styled_->paint(painter, option, index);
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize size = styled_->sizeHint(option, index);
    if (box_->ItemHeight() > 0)
      size.setHeight(box_->ItemHeight());
    return size;
  }

private:
  QAbstractItemDelegate *styled_; // owns this delegate
  const TComboBox *box_;
};

} // namespace

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent) {
  // Editable with a drop-down list is the box's usual style.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  completer()->setCaseSensitivity(Qt::CaseSensitive);
}

void TComboBox::SetItemHeight(int height) {
  itemHeight_ = height;
  QAbstractItemDelegate *styled = view()->itemDelegate();
  if (dynamic_cast<FixedHeightItems *>(styled) == nullptr)
    view()->setItemDelegate(new FixedHeightItems(styled, this));
}

bool TComboBox::event(QEvent *event) {
  // A screen reader meets the edit field inside the box, so it carries the
  // box's name (Qt on Linux names the box itself by its text).
  if (event->type() == QEvent::Show && lineEdit() != nullptr)
    lineEdit()->setAccessibleName(accessibleName());
  return QComboBox::event(event);
}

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
