#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// A picture cut from one of the skin engine's graphics.
class TSkinImage : public QWidget {
  Q_OBJECT
  // The graphic's name in the engine of the nearest TSkinForm around it.
  Q_PROPERTY(QString GraphicName READ GraphicName WRITE SetGraphicName)
  // The part of the graphic shown; an empty rectangle shows all of it.
  Q_PROPERTY(QRect ClipRect READ ClipRect WRITE SetClipRect)
  // Centres the part in the control; otherwise it sits at the top left.
  Q_PROPERTY(bool Center READ Center WRITE SetCenter)
  // A left-button press on the picture moves the window.
  Q_PROPERTY(bool WindowDrag READ WindowDrag WRITE SetWindowDrag)

public:
  explicit TSkinImage(QWidget *parent = nullptr);

  QString GraphicName() const { return graphicName_; }
  void SetGraphicName(const QString &graphicName);
  QRect ClipRect() const { return clipRect_; }
  void SetClipRect(const QRect &clipRect);
  bool Center() const { return center_; }
  void SetCenter(bool center);
  bool WindowDrag() const { return windowDrag_; }
  void SetWindowDrag(bool windowDrag) { windowDrag_ = windowDrag; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString graphicName_;
  QRect clipRect_;
  bool center_ = false;
  bool windowDrag_ = true;
};
