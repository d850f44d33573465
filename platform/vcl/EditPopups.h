#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QMenu;

namespace vcl {

// Says when a pop-up of an edit box opens and when it closes: the edit
// box's own menu, and an input method's candidates, shown while a text is
// being composed in the box (from its first key to the commit).
class TEditPopups : public QObject {
  Q_OBJECT
public:
  explicit TEditPopups(QLineEdit *edit);

  bool IsComposing() const { return composing_; }

signals:
  void PopupOpened();
  void PopupClosed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void SetComposing(bool composing);
  void SetMenuOpen(bool open);

  QLineEdit *edit_;
  bool composing_ = false;
  bool menuOpen_ = false;
};

} // namespace vcl
