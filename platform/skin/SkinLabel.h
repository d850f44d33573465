#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One line of text drawn straight over the picture below, in the widget's
// font, left-aligned and centred vertically.
class TSkinLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  // The text colour.
  Q_PROPERTY(QColor Color READ Color WRITE setColor)
  // A left-button press on the label moves the window.
  Q_PROPERTY(bool WindowDrag READ WindowDrag WRITE setWindowDrag)

public:
  explicit TSkinLabel(QWidget *parent = nullptr);

  QString Caption() const { return m_caption; }
  void setCaption(const QString &caption);
  QColor Color() const { return m_color; }
  void setColor(const QColor &color);
  bool WindowDrag() const { return m_windowDrag; }
  void setWindowDrag(bool windowDrag) { m_windowDrag = windowDrag; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString m_caption;
  QColor m_color = Qt::black;
  bool m_windowDrag = true;
};
