#include "platform/skin/SkinEngine.h"

#include "platform/base/Exceptions.h"
#include "platform/picture/qt/QtPicture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <utility>

namespace {

bool IsBitmapName(const QString &name) {
  return name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
}

// A bitmap graphic through the program's own decoder; its failure names the
// graphic and the reason.
QImage ReadBitmapGraphic(const QString &path) {
  try {
    return picture::DecodeStoredBitmap(path);
  } catch (const vcl::EInvalidGraphic &error) {
    throw vcl::EInvalidGraphic(QStringLiteral("The skin graphic \"%1\" is not a valid picture: %2")
                                   .arg(QFileInfo(path).absoluteFilePath(),
                                        QString::fromUtf8(error.what()))
                                   .toStdString());
  }
}

constexpr auto kDoubleDensity = QLatin1String("@2x");

QString DoubleDensityName(const QString &name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name + kDoubleDensity : name.left(dot) + kDoubleDensity + name.mid(dot);
}

bool IsDoubleDensityName(const QString &name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? name : name.left(dot)).endsWith(kDoubleDensity);
}

QPixmap WithDensityOf(const QString &name, QImage image) {
  if (IsDoubleDensityName(name))
    image.setDevicePixelRatio(2);
  return QPixmap::fromImage(std::move(image));
}

} // namespace

TSkinEngine::TSkinEngine(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(0, 0);
  hide();
}

void TSkinEngine::SetSource(const QString &source) {
  if (source == source_)
    return;
  source_ = source;
  graphics_.clear();
}

void TSkinEngine::setVisible(bool /*visible*/) {
  QWidget::setVisible(false);
}

const QPixmap &TSkinEngine::Graphic(const QString &name) const {
  if (const auto found = graphics_.find(name); found != graphics_.end())
    return found->second;

  const QString engineName = objectName().isEmpty() ? QStringLiteral("(unnamed)") : objectName();
  if (name.isEmpty())
    throw vcl::EFOpenError(QStringLiteral("Skin engine %1 was asked for a graphic with no name")
                               .arg(engineName)
                               .toStdString());
  if (source_.isEmpty())
    throw vcl::EFOpenError(
        QStringLiteral("Skin engine %1 has no Source folder to load the graphic \"%2\" from")
            .arg(engineName, name)
            .toStdString());

  const QString path = source_ + QLatin1Char('/') + name;
  if (!QFileInfo(path).isFile())
    throw vcl::EFOpenError(QStringLiteral("Cannot open file \"%1\". Skin engine %2 has no graphic "
                                          "\"%3\" in \"%4\"")
                               .arg(QFileInfo(path).absoluteFilePath(), engineName, name, source_)
                               .toStdString());

  if (IsBitmapName(name))
    return graphics_.emplace(name, WithDensityOf(name, ReadBitmapGraphic(path))).first->second;

  // A graphic named with its format's suffix is read as that format: guessing
  // would load every image plugin there is.
  QImageReader reader(path, QFileInfo(name).suffix().toLatin1());
  reader.setAutoDetectImageFormat(reader.format().isEmpty());
  const QImage image = reader.read();
  if (image.isNull())
    throw vcl::EInvalidGraphic(QStringLiteral("The skin graphic \"%1\" is not a valid picture: %2")
                                   .arg(QFileInfo(path).absoluteFilePath(), reader.errorString())
                                   .toStdString());

  return graphics_.emplace(name, WithDensityOf(name, image)).first->second;
}

const QPixmap &TSkinEngine::Graphic(const QString &name, qreal devicePixelRatio) const {
  if (devicePixelRatio > 1 && !name.isEmpty() && !source_.isEmpty()) {
    const QString dense = DoubleDensityName(name);
    if (graphics_.contains(dense) || QFileInfo(source_ + QLatin1Char('/') + dense).isFile())
      return Graphic(dense);
  }
  return Graphic(name);
}
