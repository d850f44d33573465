#pragma once

#include <QString>
#include <QWidget>

class TSkinEngine;

// The skin surface: fills the window and carries the skin controls, which
// find their graphics in the engine it names. It paints nothing of its own.
class TSkinForm : public QWidget {
  Q_OBJECT
  // The object name of the window's TSkinEngine.
  Q_PROPERTY(QString Engine READ Engine WRITE SetEngine)
  // A left-button press on a bare spot of the surface moves the window.
  Q_PROPERTY(bool WindowDrag READ WindowDrag WRITE SetWindowDrag)

public:
  explicit TSkinForm(QWidget *parent = nullptr);

  QString Engine() const { return engine_; }
  void SetEngine(const QString &engine);
  bool WindowDrag() const { return windowDrag_; }
  void SetWindowDrag(bool windowDrag) { windowDrag_ = windowDrag; }

  // The engine named by Engine among the window's controls. Throws
  // vcl::Exception when the window has no engine of that name.
  const TSkinEngine &SkinEngine() const;

  // Called by the window once its declared layout is loaded: gives the
  // window this surface's size, then loads every skin control's graphic so
  // that a broken skin is reported at once. Throws vcl::Exception when
  // Engine names no engine or a graphic cannot be loaded.
  Q_INVOKABLE void Loaded();

protected:
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString engine_;
  bool windowDrag_ = true;
};
