#pragma once

#include <QWidget>

namespace vcl {

// Base of the program's windows. A form's layout is declared in a Qt
// Designer file; besides the standard properties the top-level widget may
// declare these dynamic ones, applied by Load():
//   Left, Top    - outer top-left corner on the screen
//   BorderStyle  - "bsNone" (no frame), "bsDialog" (caption with a close
//                  button only, fixed size) or "bsSizeable" (the default)
//   FormStyle    - "fsStayOnTop" keeps the window above normal windows
//   Color        - "clWindow" fills the window with the system window
//                  colour (the background of text boxes), "clBtnFace" with
//                  the colour of buttons; without it the window keeps the
//                  style's window background
// Load() then calls Loaded() on every child that declares it.
class TForm : public QWidget {
  Q_OBJECT
public:
  explicit TForm(QWidget *parent = nullptr);

  int Left() const { return frameGeometry().left(); }
  int Top() const { return frameGeometry().top(); }
  int Height() const { return frameGeometry().height(); }
  void SetTop(int top);
  // Up from the taskbar if minimised, shown, in front and active.
  void ShowInFront();

signals:
  void Closed();

protected:
  // Called by each form after its declared layout has been set up.
  void Load();
  void closeEvent(QCloseEvent *event) override;

  // The pointer entered or left the window. The window's own controls count
  // as the window: moving from one to another reports neither.
  virtual void CMMouseEnter() {}
  virtual void CMMouseLeave() {}
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

  // Controls that the move put wholly off the screens are not repainted
  // until a move brings them back (a text cursor blinking in a window slid
  // out of sight would otherwise repaint it twice a second), and a text
  // cursor among them stops blinking, which would still wake the program.
  void moveEvent(QMoveEvent *event) override;
};

} // namespace vcl
