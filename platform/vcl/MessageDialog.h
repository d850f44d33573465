#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

namespace vcl {

// The box behind ShowMessage and the exception report: an optional icon, the
// text and one OK button under the caption. The text is plain (a path or a
// system reason that looks like markup shows as written), wraps at word
// boundaries or, for a long path, anywhere, and the box is sized to show it
// whole; only a text taller than the screen allows scrolls.
class MessageDialog : public QDialog {
  Q_OBJECT
public:
  MessageDialog(QMessageBox::Icon icon, const QString &caption, const QString &text,
                QWidget *parent = nullptr);

  QTextEdit *TextView() const { return text_; }
  QPushButton *OkButton() const { return ok_; }

  // Centres the box on `area`, the frame a window manager draws round it
  // included. The frame is known only once the box is shown and framed, so
  // the box is centred again when it arrives.
  void CentreOn(QRect area);

protected:
  void moveEvent(QMoveEvent *event) override;

private:
  void FitTextToScreen();
  void Centre();

  QRect centreOn_;
  QSize centredFrame_;

  QLabel *icon_ = nullptr;
  QTextEdit *text_ = nullptr;
  QPushButton *ok_ = nullptr;
};

} // namespace vcl
