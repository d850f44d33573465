// Draws the program's logos: the built-in 128 x 128 JPEG of the about window
// and the two bitmap files it alternates between (a day and a night picture).
//
//   draw-logos <logo.jpg> <logo1.bmp> <logo2.bmp>
//
// The pictures are a rock (岩) rising from the water with a boat (舟) in
// front of it, seen through a search lens, in the blue and white of the skin.

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

enum class Scene { Classic, Day, Night };

struct Palette {
  QColor skyTop, skyHorizon, rock, rockShade, snow, waterTop, waterBottom, wave, hull, sail,
      lensRim, lensGlass, frame;
};

Palette PaletteFor(Scene scene) {
  switch (scene) {
  case Scene::Night:
    return {.skyTop = QColor(8, 16, 48),
            .skyHorizon = QColor(32, 56, 112),
            .rock = QColor(44, 58, 92),
            .rockShade = QColor(26, 36, 64),
            .snow = QColor(176, 196, 228),
            .waterTop = QColor(20, 40, 96),
            .waterBottom = QColor(6, 14, 40),
            .wave = QColor(120, 160, 230),
            .hull = QColor(230, 180, 70),
            .sail = QColor(200, 214, 240),
            .lensRim = QColor(150, 200, 255),
            .lensGlass = QColor(120, 190, 255, 70),
            .frame = QColor(150, 200, 255)};
  case Scene::Day:
    return {.skyTop = QColor(40, 120, 220),
            .skyHorizon = QColor(200, 232, 255),
            .rock = QColor(92, 110, 140),
            .rockShade = QColor(60, 74, 104),
            .snow = QColor(255, 255, 255),
            .waterTop = QColor(60, 150, 230),
            .waterBottom = QColor(16, 70, 160),
            .wave = QColor(255, 255, 255),
            .hull = QColor(26, 48, 110),
            .sail = QColor(255, 255, 255),
            .lensRim = QColor(255, 255, 255),
            .lensGlass = QColor(255, 255, 255, 60),
            .frame = QColor(20, 70, 160)};
  case Scene::Classic:
    break;
  }
  return {.skyTop = QColor(22, 84, 180),
          .skyHorizon = QColor(170, 212, 250),
          .rock = QColor(70, 92, 130),
          .rockShade = QColor(44, 60, 96),
          .snow = QColor(255, 255, 255),
          .waterTop = QColor(48, 128, 220),
          .waterBottom = QColor(12, 52, 130),
          .wave = QColor(225, 240, 255),
          .hull = QColor(20, 36, 90),
          .sail = QColor(255, 255, 255),
          .lensRim = QColor(255, 255, 255),
          .lensGlass = QColor(230, 244, 255, 80),
          .frame = QColor(12, 52, 130)};
}

// Draws in a space 128 units wide and as high as the picture's aspect asks.
QImage Draw(Scene scene, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  const Palette colours = PaletteFor(scene);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal unit = width / 128.0;
  p.scale(unit, unit);
  const qreal w = 128.0;
  const qreal h = height / unit;
  const qreal horizon = h * 0.66;

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, colours.skyTop);
  sky.setColorAt(1, colours.skyHorizon);
  p.fillRect(QRectF(0, 0, w, horizon + 1), sky);

  if (scene == Scene::Day) {
    QRadialGradient glow(QPointF(100, 24), 22);
    glow.setColorAt(0, QColor(255, 250, 210));
    glow.setColorAt(0.45, QColor(255, 236, 140));
    glow.setColorAt(1, QColor(255, 236, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(100, 24), 22, 22);
  } else if (scene == Scene::Night) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 240, 190));
    QPainterPath moon;
    moon.addEllipse(QPointF(100, 22), 12, 12);
    QPainterPath bite;
    bite.addEllipse(QPointF(106, 17), 11, 11);
    p.drawPath(moon.subtracted(bite));
    p.setBrush(QColor(230, 236, 255));
    const QPointF stars[] = {{14, 12}, {34, 26}, {58, 8},  {76, 30}, {118, 48},
                             {8, 40},  {48, 44}, {88, 10}, {122, 8}};
    for (const QPointF &star : stars)
      p.drawEllipse(star, 1.1, 1.1);
  }

  // The rock: two peaks, the left one high with a snow cap.
  QPainterPath rock;
  rock.moveTo(-4, horizon);
  rock.lineTo(22, horizon - 34);
  rock.lineTo(34, horizon - 26);
  rock.lineTo(52, horizon - 62);
  rock.lineTo(72, horizon - 30);
  rock.lineTo(84, horizon - 40);
  rock.lineTo(110, horizon);
  rock.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colours.rock);
  p.drawPath(rock);
  QPainterPath shade;
  shade.moveTo(52, horizon - 62);
  shade.lineTo(72, horizon - 30);
  shade.lineTo(84, horizon - 40);
  shade.lineTo(110, horizon);
  shade.lineTo(56, horizon);
  shade.closeSubpath();
  p.setBrush(colours.rockShade);
  p.drawPath(shade);
  QPainterPath snow;
  snow.moveTo(52, horizon - 62);
  snow.lineTo(61.5, horizon - 46);
  snow.lineTo(56, horizon - 49);
  snow.lineTo(51, horizon - 44);
  snow.lineTo(46, horizon - 49);
  snow.lineTo(42.5, horizon - 46);
  snow.closeSubpath();
  p.setBrush(colours.snow);
  p.drawPath(snow);

  QLinearGradient water(0, horizon, 0, h);
  water.setColorAt(0, colours.waterTop);
  water.setColorAt(1, colours.waterBottom);
  p.fillRect(QRectF(0, horizon, w, h - horizon), water);
  QPen wavePen(colours.wave, 1.4, Qt::SolidLine, Qt::RoundCap);
  p.setPen(wavePen);
  p.setBrush(Qt::NoBrush);
  for (int row = 0; row < 3; ++row) {
    const qreal y = horizon + 8 + row * (h - horizon - 10) / 3.0;
    const qreal shift = row % 2 == 0 ? 0 : 10;
    for (qreal x = 4 + shift; x < w; x += 22) {
      QPainterPath wave;
      wave.moveTo(x, y);
      wave.quadTo(x + 4, y - 3, x + 8, y);
      wave.quadTo(x + 12, y + 3, x + 16, y);
      p.drawPath(wave);
    }
  }

  // The boat, in front of the rock, sail up.
  const qreal deck = horizon + 4;
  QPainterPath hull;
  hull.moveTo(14, deck);
  hull.lineTo(58, deck);
  hull.lineTo(50, deck + 9);
  hull.lineTo(22, deck + 9);
  hull.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colours.hull);
  p.drawPath(hull);
  p.setPen(QPen(colours.hull, 1.6));
  p.drawLine(QPointF(36, deck), QPointF(36, deck - 30));
  QPainterPath sail;
  sail.moveTo(37.5, deck - 29);
  sail.lineTo(37.5, deck - 3);
  sail.lineTo(56, deck - 3);
  sail.closeSubpath();
  QPainterPath jib;
  jib.moveTo(34.5, deck - 24);
  jib.lineTo(34.5, deck - 3);
  jib.lineTo(20, deck - 3);
  jib.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colours.sail);
  p.drawPath(sail);
  p.drawPath(jib);
  if (scene == Scene::Night) {
    QRadialGradient lantern(QPointF(53, deck - 1), 5);
    lantern.setColorAt(0, QColor(255, 230, 140));
    lantern.setColorAt(1, QColor(255, 200, 80, 0));
    p.setBrush(lantern);
    p.drawEllipse(QPointF(53, deck - 1), 5, 5);
  }

  // The search lens over the scene, handle to the lower right.
  const QPointF lens(84, horizon - 6);
  const qreal radius = 21;
  p.setBrush(colours.lensGlass);
  p.setPen(QPen(colours.lensRim, 5));
  p.drawEllipse(lens, radius, radius);
  p.setPen(QPen(colours.frame, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(lens, radius + 2.8, radius + 2.8);
  p.setPen(QPen(colours.lensRim, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(lens.x() - 14, lens.y() - 14, 28, 28), 100 * 16, 60 * 16);
  const QPointF handleStart(lens.x() + radius * 0.74, lens.y() + radius * 0.74);
  const QPointF handleEnd(lens.x() + 38, lens.y() + 38);
  p.setPen(QPen(colours.frame, 10, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(handleStart, handleEnd);
  p.setPen(QPen(colours.lensRim, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(handleStart, handleEnd);

  p.resetTransform();
  p.setPen(QPen(colours.frame, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
  p.end();
  return image;
}

bool WriteJpeg(const QImage &image, const char *path) {
  QImageWriter writer(QString::fromLocal8Bit(path), "jpeg");
  writer.setQuality(92);
  writer.setOptimizedWrite(false);
  writer.setProgressiveScanWrite(false);
  if (writer.write(image))
    return true;
  std::fprintf(stderr, "draw-logos: %s: %s\n", path, qPrintable(writer.errorString()));
  return false;
}

bool WriteBitmap(const QImage &image, const char *path) {
  QImageWriter writer(QString::fromLocal8Bit(path), "bmp");
  if (writer.write(image))
    return true;
  std::fprintf(stderr, "draw-logos: %s: %s\n", path, qPrintable(writer.errorString()));
  return false;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: draw-logos <logo.jpg> <logo1.bmp> <logo2.bmp>\n");
    return 2;
  }
  const bool written = WriteJpeg(Draw(Scene::Classic, 128, 128), argv[1]) &&
                       WriteBitmap(Draw(Scene::Day, 97, 113), argv[2]) &&
                       WriteBitmap(Draw(Scene::Night, 97, 113), argv[3]);
  return written ? 0 : 1;
}
