#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>

// The store of a window's skin graphics. It is declared among the window's
// controls so that the skin surface can name it, but it is never shown: it
// stays hidden, has no size and takes no input.
class TSkinEngine : public QWidget {
  Q_OBJECT
  // The folder holding the graphics, usually a Qt resource folder such as
  // ":/skin/TForm1".
  Q_PROPERTY(QString Source READ Source WRITE SetSource)

public:
  explicit TSkinEngine(QWidget *parent = nullptr);

  QString Source() const { return source_; }
  void SetSource(const QString &source);

  // The bitmap "<Source>/<name>", read on first use and kept. Throws
  // vcl::EFOpenError when there is no such file and vcl::EInvalidGraphic when
  // the file holds no readable picture. A name with Qt's "@2x" before its
  // suffix gives a pixmap of device pixel ratio 2.
  const QPixmap &Graphic(const QString &name) const;

  // The graphic to draw on a device of the given pixel ratio: above 1, the
  // twice-sized "<stem>@2x.<suffix>" when the folder has it, else `name`.
  const QPixmap &Graphic(const QString &name, qreal devicePixelRatio) const;

  void setVisible(bool visible) override;

private:
  QString source_;
  // Node-based, so a reference handed out stays valid while others are added.
  mutable std::map<QString, QPixmap> graphics_;
};
