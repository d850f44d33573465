#pragma once

#include <QComboBox>
#include <QPointer>

namespace vcl {

// A combo box that says when its drop-down list opens and when it closes,
// whatever closed it: a pick, a click elsewhere or a key.
class TComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TComboBox(QWidget *parent = nullptr);

  void showPopup() override;
  bool IsDroppedDown() const { return droppedDown_; }

signals:
  // The list is about to drop down.
  void DropDown();
  // The list has closed.
  void CloseUp();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Closed();

  QPointer<QWidget> list_;
  bool droppedDown_ = false;
};

} // namespace vcl
