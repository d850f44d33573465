#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One line of text drawn straight over the picture below, in the widget's
// font, left-aligned and centred vertically.
class TSkinLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  // The text colour.
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  // A left-button press on the label moves the window.
  Q_PROPERTY(bool WindowDrag READ WindowDrag WRITE SetWindowDrag)

public:
  explicit TSkinLabel(QWidget *parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString &caption);
  QColor Color() const { return color_; }
  void SetColor(const QColor &color);
  bool WindowDrag() const { return windowDrag_; }
  void SetWindowDrag(bool windowDrag) { windowDrag_ = windowDrag; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString caption_;
  QColor color_ = Qt::black;
  bool windowDrag_ = true;
};
