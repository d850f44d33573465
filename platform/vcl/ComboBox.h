#pragma once

#include <QComboBox>
#include <QPointer>

namespace vcl {

// An editable combo box that takes what is typed as it is: Enter adds
// nothing to the list, and typed text is matched against the items exactly,
// case included. It says when its drop-down list opens and when it closes,
// whatever closed it: a pick, a click elsewhere or a key.
class TComboBox : public QComboBox {
  Q_OBJECT
  // The height of each item in the drop-down list, in pixels; 0 leaves it
  // to the style.
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
  explicit TComboBox(QWidget *parent = nullptr);

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  void showPopup() override;
  bool IsDroppedDown() const { return droppedDown_; }

signals:
  // The list is about to drop down.
  void DropDown();
  // The list has closed.
  void CloseUp();

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Closed();

  int itemHeight_ = 0;
  QPointer<QWidget> list_;
  bool droppedDown_ = false;
};

} // namespace vcl
