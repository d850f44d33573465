#pragma once

#include <QLabel>
#include <QString>

namespace vcl {

// A label: plain text in the label's font, no frame, transparent over what
// lies below it. With AutoSize on (the default) it keeps its top-left corner
// and takes the size of its text whenever the caption or the font changes:
// one line as wide as the whole caption, trailing blanks included; with
// word wrap on it keeps its width and takes the height of the wrapped text.
// Measuring loads the font's glyphs, so a label in a window that is not
// shown takes its size when it is shown, or when SizeToText() asks for it.
class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
  explicit TLabel(QWidget *parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString &caption);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  // Takes the size AutoSize gives now, shown or not.
  void SizeToText();

public slots:
  // Called by the form once its layout is set up.
  void Loaded();

protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void AdjustBounds();

  bool autoSize_ = true;
  bool sizePending_ = false;
};

} // namespace vcl
