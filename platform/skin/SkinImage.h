#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// A picture cut from one of the skin engine's graphics.
class TSkinImage : public QWidget {
  Q_OBJECT
  // The graphic's name in the engine of the nearest TSkinForm around it.
  Q_PROPERTY(QString GraphicName READ GraphicName WRITE setGraphicName)
  // The part of the graphic shown; an empty rectangle shows all of it.
  Q_PROPERTY(QRect ClipRect READ ClipRect WRITE setClipRect)
  // Centres the part in the control; otherwise it sits at the top left.
  Q_PROPERTY(bool Center READ Center WRITE setCenter)
  // A left-button press on the picture moves the window.
  Q_PROPERTY(bool WindowDrag READ WindowDrag WRITE setWindowDrag)

public:
  explicit TSkinImage(QWidget *parent = nullptr);

  QString GraphicName() const { return m_graphicName; }
  void setGraphicName(const QString &graphicName);
  QRect ClipRect() const { return m_clipRect; }
  void setClipRect(const QRect &clipRect);
  bool Center() const { return m_center; }
  void setCenter(bool center);
  bool WindowDrag() const { return m_windowDrag; }
  void setWindowDrag(bool windowDrag) { m_windowDrag = windowDrag; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString m_graphicName;
  QRect m_clipRect;
  bool m_center = false;
  bool m_windowDrag = true;
};
