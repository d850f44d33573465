// Writes the pixels of the program's icons as the program reads them at
// start-up, without a PNG decoder: app/icons/yanzhou-search-<size>.rgba,
// size x size pixels of 4 bytes (red, green, blue, alpha, premultiplied),
// top row first, from the committed PNG of the same size. Run after
// draw-skin has drawn the icons:
//   icon-pixels <source>/app/icons
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

namespace {

int Fail(const QString &message) {
  QTextStream(stderr) << "icon-pixels: " << message << '\n';
  return 1;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc != 2)
    return Fail(QStringLiteral("usage: icon-pixels <icons folder>"));
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (const int size : {16, 32, 48, 64}) {
    const QString png = folder.filePath(QStringLiteral("yanzhou-search-%1.png").arg(size));
    const QImage icon = QImage(png, "PNG").convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (icon.size() != QSize(size, size))
      return Fail(QStringLiteral("%1 is no %2 x %2 PNG").arg(png).arg(size));
    QFile out(folder.filePath(QStringLiteral("yanzhou-search-%1.rgba").arg(size)));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    for (int y = 0; y < size; ++y)
      if (out.write(reinterpret_cast<const char *>(icon.constScanLine(y)), qint64{size} * 4) !=
          qint64{size} * 4)
        return Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
  }
  return 0;
}
