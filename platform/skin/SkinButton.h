#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// A push button drawn from a strip of five faces side by side, each as wide
// as the button: 0 normal, 1 pressed (the left button went down on it and
// is still down, wherever the pointer is), 2 disabled, 3 disabled while down,
// 4 pointer over it. Its hint is the widget's toolTip.
class TSkinButton : public QWidget {
  Q_OBJECT
  // The strip's name in the engine of the nearest TSkinForm around it.
  Q_PROPERTY(QString GraphicName READ GraphicName WRITE SetGraphicName)
  // The strip's part of the graphic; an empty rectangle means all of it.
  Q_PROPERTY(QRect ClipRect READ ClipRect WRITE SetClipRect)
  // Switched down: shows the pressed face, or the disabled-down face when
  // the button is disabled.
  Q_PROPERTY(bool Down READ Down WRITE SetDown)

public:
  enum FaceIndex { NormalFace = 0, PressedFace, DisabledFace, DisabledDownFace, HotFace };

  explicit TSkinButton(QWidget *parent = nullptr);

  QString GraphicName() const { return graphicName_; }
  void SetGraphicName(const QString &graphicName);
  QRect ClipRect() const { return clipRect_; }
  void SetClipRect(const QRect &clipRect);
  bool Down() const { return down_; }
  void SetDown(bool down);

  // The face shown now.
  int Face() const;

signals:
  // The left button went down on the button and came up over it.
  void clicked();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void SetPointerOver(bool over);

  QString graphicName_;
  QRect clipRect_;
  bool down_ = false;
  bool pressed_ = false;     // the left button went down here and is still down
  bool pointerOver_ = false; // the pointer is over the button
  QString hintName_;         // the accessible name taken from the hint
};
