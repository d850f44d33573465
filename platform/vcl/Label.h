#pragma once

#include <QLabel>
#include <QString>

namespace vcl {

// A label: plain text in the label's font, no frame, transparent over what
// lies below it. With AutoSize on (the default) it keeps its top-left corner
// and takes the size of its text whenever the caption or the font changes:
// one line as wide as the whole caption, trailing blanks included; with
// word wrap on it keeps its width and takes the height of the wrapped text.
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

public slots:
  // Called by the form once its layout is set up.
  void Loaded();

protected:
  void changeEvent(QEvent *event) override;

private:
  void AdjustBounds();

  bool autoSize_ = true;
};

} // namespace vcl
