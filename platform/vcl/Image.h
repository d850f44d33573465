#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace vcl {

// A picture box: holds one picture and paints it, either scaled to fill the
// box (Stretch) or at its own size from the top-left corner.
class TImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
public:
  explicit TImage(QWidget *parent = nullptr);

  // Reads one kind of picture file whole and returns its picture, or throws.
  using FileFormat = std::function<QImage(const QString &fileName)>;

  // Makes `reader` the reader of file names ending in "." + extension
  // (letter case ignored), replacing an earlier one for that extension.
  static void RegisterFileFormat(const QString &extension, const FileFormat &reader);

  // Reads a picture file with the reader its extension names. An extension
  // without a reader throws vcl::EInvalidGraphic
  //   Unknown picture file extension (.<extension>)
  static QImage ReadPictureFile(const QString &fileName);

  const QImage &Picture() const;
  void SetPicture(const QImage &picture);

  // A picture made only when it is first painted or asked for; a picture
  // set before that replaces it unmade.
  using PictureMaker = std::function<QImage()>;
  void SetPicture(PictureMaker make);

  // ReadPictureFile, then shows the new picture. When reading throws, the
  // exception passes on and the old picture stays.
  void LoadFromFile(const QString &fileName);

  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  mutable QImage picture_;
  mutable PictureMaker make_;
  bool stretch_ = false;
};

} // namespace vcl
