// Draws the main window's skin graphics (app/skin/*.bmp, and twice as large
// for screens at scale 2, app/skin/*@2x.bmp) and the program's icon
// (app/icons/yanzhou-search-<size>.png).
//
//   QT_QPA_PLATFORM=offscreen draw-skin <app folder> [--preview <file.png>]
//
// --preview also writes the bar as the window composes it, at four times its
// size, with stand-ins for the engine box, the query box and the label.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

#include <array>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The skin's colours.
const QColor kBand(0x24, 0x68, 0xC8);      // the band along the top
const QColor kFrame(0x1A, 0x55, 0xAB);     // the line around the panel
const QColor kPanelLeft(0x5B, 0x9B, 0xE8); // the panel's blue end
const QColor kGlyphDisabled(0x86, 0xAC, 0xE2);

// Where the window's controls sit over the background.
constexpr int kWidth = 350;
constexpr int kHeight = 50;
constexpr int kBandHeight = 13; // rows 0-12; row 13 is the panel's top line
const QRect kSearchButton(264, 14, 80, 32);
const QRect kMinimiseButton(320, -2, 15, 15);
const QRect kCloseButton(336, 0, 13, 13);

const auto kFontFamily = QLatin1String("WenQuanYi Micro Hei");

enum Face { Normal, Pressed, Disabled, DisabledDown, Hot };
constexpr std::array kFaces{Normal, Pressed, Disabled, DisabledDown, Hot};

bool IsDown(Face face) {
  return face == Pressed || face == DisabledDown;
}

// An image of the given size in the window's pixels, holding `scale` device
// pixels to each of them; a painter on it draws in the window's pixels.
QImage NewImage(int width, int height, int scale) {
  QImage image(width * scale, height * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(kBand);
  return image;
}

QImage DrawBase(int scale) {
  QImage image = NewImage(kWidth, kHeight, scale);
  QPainter painter(&image);

  painter.fillRect(0, 0, kWidth, kBandHeight, kBand);
  // The line around the panel, filled rather than stroked so that it covers
  // whole pixels at every scale.
  painter.fillRect(0, kBandHeight, kWidth, kHeight - kBandHeight, kFrame);

  const QRect panel(1, kBandHeight + 1, kWidth - 2, kHeight - kBandHeight - 2);
  QLinearGradient shade(panel.left(), 0, panel.right(), 0);
  shade.setColorAt(0.0, kPanelLeft);
  shade.setColorAt(0.45, QColor(0xA9, 0xCB, 0xF3));
  shade.setColorAt(1.0, Qt::white);
  painter.fillRect(panel, shade);
  // A faint light edge under the top line gives the panel some depth.
  painter.fillRect(panel.left(), panel.top(), panel.width(), 1, QColor(255, 255, 255, 70));
  return image;
}

// A strip of five faces, each drawn over the part of the background that
// lies under the button, so that the strip's rounded corners blend in.
QImage DrawStrip(const QImage &base, QRect button,
                 const std::function<void(QPainter &, Face)> &drawFace) {
  const int scale = qRound(base.devicePixelRatio());
  QImage strip = NewImage(button.width() * 5, button.height(), scale);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Face face : kFaces) {
    const QPoint origin(face * button.width(), 0);
    painter.setClipRect(QRect(origin, button.size()));
    // The part of the button above the window is never seen; it keeps the
    // band colour the strip was filled with.
    const QRect visible = button.intersected(QRect(0, 0, kWidth, kHeight));
    const QRect under(visible.topLeft() * scale, visible.size() * scale);
    painter.drawImage(QRect(origin + (visible.topLeft() - button.topLeft()), visible.size()), base,
                      under);
    painter.save();
    painter.translate(origin);
    drawFace(painter, face);
    painter.restore();
  }
  return strip;
}

QFont TextFont(int pixelSize) {
  QFont font(kFontFamily);
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

void DrawSearchFace(QPainter &painter, Face face) {
  struct Look {
    QColor top, bottom, border, text;
    bool gloss = false;
  };
  const Look look = [face]() -> Look {
    switch (face) {
    case Pressed:
      return {QColor(0x19, 0x4F, 0xA0), QColor(0x2B, 0x6B, 0xC9), QColor(0x11, 0x3C, 0x7E),
              Qt::white, false};
    case Disabled:
      return {QColor(0xE4, 0xE7, 0xEC), QColor(0xC6, 0xCB, 0xD3), QColor(0xA3, 0xAA, 0xB5),
              QColor(0x8A, 0x91, 0x9C), true};
    case DisabledDown:
      return {QColor(0xBC, 0xC2, 0xCB), QColor(0xD2, 0xD6, 0xDD), QColor(0x98, 0x9F, 0xAA),
              QColor(0x7B, 0x82, 0x8E), false};
    case Hot:
      return {QColor(0x8A, 0xBF, 0xFA), QColor(0x42, 0x88, 0xE4), QColor(0x23, 0x67, 0xC8),
              Qt::white, true};
    case Normal:
      break;
    }
    return {QColor(0x4E, 0x95, 0xEC), QColor(0x1F, 0x5F, 0xC0), QColor(0x17, 0x4C, 0x99), Qt::white,
            true};
  }();

  const QRectF body(2.5, 2.5, 75, 27);
  QLinearGradient fill(0, body.top(), 0, body.bottom());
  fill.setColorAt(0, look.top);
  fill.setColorAt(1, look.bottom);
  painter.setPen(QPen(look.border, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(body, 6, 6);
  if (look.gloss) {
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), 5, 5);
  }

  const QString name = QStringLiteral("岩舟搜索");
  const QRectF textBox = body.translated(IsDown(face) ? QPointF(1, 1) : QPointF(0, 0));
  painter.setFont(TextFont(15));
  if (face == Normal || face == Hot || face == Pressed) {
    painter.setPen(QColor(0x0E, 0x33, 0x6B, 120));
    painter.drawText(textBox.translated(0, 1), Qt::AlignCenter, name);
  }
  painter.setPen(look.text);
  painter.drawText(textBox, Qt::AlignCenter, name);
}

// The little caption buttons share a look: the glyph alone on the band, a
// box behind it while the pointer is over it or it is pressed.
struct CaptionLook {
  QColor hotBox, pressedBox;
};

void DrawCaptionBox(QPainter &painter, Face face, QRectF box, const CaptionLook &look) {
  QColor fill;
  if (face == Hot)
    fill = look.hotBox;
  else if (face == Pressed)
    fill = look.pressedBox;
  else if (face == DisabledDown)
    fill = kFrame;
  else
    return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 2, 2);
}

QColor GlyphColour(Face face) {
  return face == Disabled || face == DisabledDown ? kGlyphDisabled : QColor(Qt::white);
}

void DrawMinimiseFace(QPainter &painter, Face face) {
  // Rows 0 and 1 lie above the window; the visible part is 15 x 13.
  DrawCaptionBox(painter, face, QRectF(1, 2, 13, 13),
                 {QColor(0x4A, 0x8B, 0xE3), QColor(0x16, 0x47, 0x91)});
  const int shift = IsDown(face) ? 1 : 0;
  painter.fillRect(QRect(4 + shift, 10 + shift, 7, 2), GlyphColour(face));
}

void DrawCloseFace(QPainter &painter, Face face) {
  DrawCaptionBox(painter, face, QRectF(0, 0, 13, 13),
                 {QColor(0xE0, 0x48, 0x3E), QColor(0xB3, 0x30, 0x28)});
  const qreal shift = IsDown(face) ? 1 : 0;
  painter.setPen(QPen(GlyphColour(face), 1.6, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(3.5 + shift, 3.5 + shift), QPointF(9.5 + shift, 9.5 + shift));
  painter.drawLine(QPointF(9.5 + shift, 3.5 + shift), QPointF(3.5 + shift, 9.5 + shift));
}

struct Skin {
  QImage base, search, minimise, close;
};

Skin DrawSkin(int scale) {
  QImage base = DrawBase(scale);
  QImage search = DrawStrip(base, kSearchButton, DrawSearchFace);
  QImage minimise = DrawStrip(base, kMinimiseButton, DrawMinimiseFace);
  QImage close = DrawStrip(base, kCloseButton, DrawCloseFace);
  return {std::move(base), std::move(search), std::move(minimise), std::move(close)};
}

// The icon: a white magnifying glass on a rounded square in the skin's blue.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  const QRectF tile(1, 1, 62, 62);
  QLinearGradient fill(0, tile.top(), 0, tile.bottom());
  fill.setColorAt(0, QColor(0x5A, 0x9E, 0xEF));
  fill.setColorAt(1, QColor(0x1A, 0x55, 0xAB));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(tile, 14, 14);

  // Small sizes get thicker strokes so that the glass stays readable.
  const qreal ring = size <= 16 ? 8.0 : size <= 32 ? 6.5 : 5.5;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, ring));
  const QPointF centre(27, 27);
  const qreal radius = size <= 16 ? 12 : 13;
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(Qt::white, ring * 1.55, Qt::SolidLine, Qt::RoundCap));
  const qreal edge = (radius + ring / 2) / 1.41421356;
  painter.drawLine(centre + QPointF(edge + 1, edge + 1), QPointF(48, 48));
  if (size >= 48) {
    // A glint on the glass.
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(centre.x() - 8, centre.y() - 8, 16, 16), 100 * 16, 70 * 16);
  }
  return image;
}

// The bar as the window shows it: background, buttons in their normal face,
// white boxes where the engine and query boxes go, and a caption in the band.
QImage DrawPreview(const QImage &base, const QImage &search, const QImage &minimise,
                   const QImage &close, int hotFace) {
  QImage bar = base.copy();
  QPainter painter(&bar);
  const auto face = [](const QImage &strip, QRect at, int index) {
    return strip.copy(index * at.width(), 0, at.width(), at.height());
  };
  painter.drawImage(kSearchButton.topLeft(), face(search, kSearchButton, hotFace));
  painter.setPen(Qt::white);
  painter.setFont(TextFont(12));
  painter.drawText(QRect(6, 0, 200, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("岩舟搜索引擎"));
  painter.drawImage(kMinimiseButton.topLeft(), face(minimise, kMinimiseButton, 0));
  painter.drawImage(kCloseButton.topLeft(), face(close, kCloseButton, hotFace));
  for (const QRect box : {QRect(8, 20, 73, 21), QRect(88, 20, 169, 21)}) {
    painter.fillRect(box, Qt::white);
    painter.setPen(QColor(0x7A, 0x8C, 0xA8));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  }
  painter.setPen(Qt::black);
  painter.setFont(TextFont(12));
  painter.drawText(QRect(12, 20, 60, 21), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("百度"));
  painter.end();
  return bar.scaled(bar.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool SaveBmp(const QImage &image, const QString &path) {
  // 24 bits a pixel, as the skin's bitmaps are.
  return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

int Fail(const QString &message) {
  std::fprintf(stderr, "draw-skin: %s\n", qPrintable(message));
  return 1;
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2 && !(args.size() == 4 && args.at(2) == QStringLiteral("--preview")))
    return Fail(QStringLiteral("usage: draw-skin <app folder> [--preview <file.png>]"));

  if (QFontInfo(TextFont(12)).family() != kFontFamily)
    return Fail(
        QStringLiteral("the font \"%1\" is missing (Debian: fonts-wqy-microhei)").arg(kFontFamily));

  const QDir app_dir(args.at(1));
  if (!app_dir.mkpath(QStringLiteral("skin")) || !app_dir.mkpath(QStringLiteral("icons")))
    return Fail(QStringLiteral("cannot create the output folders in %1").arg(app_dir.path()));

  for (const int scale : {1, 2}) {
    const Skin skin = DrawSkin(scale);
    // Qt's naming for a picture of twice the density: "<name>@2x.<suffix>".
    const QLatin1String density(scale == 1 ? "" : "@2x");
    const std::array<std::pair<const QImage *, const char *>, 4> bitmaps{{
        {&skin.base, "base"},
        {&skin.search, "search"},
        {&skin.minimise, "small"},
        {&skin.close, "close"},
    }};
    for (const auto &[image, name] : bitmaps) {
      const QString path =
          app_dir.filePath(QStringLiteral("skin/%1%2.bmp").arg(QLatin1String(name), density));
      if (!SaveBmp(*image, path))
        return Fail(QStringLiteral("cannot write %1").arg(path));
    }
  }

  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString path = app_dir.filePath(QStringLiteral("icons/yanzhou-search-%1.png").arg(size));
    if (!DrawIcon(size).save(path, "PNG"))
      return Fail(QStringLiteral("cannot write %1").arg(path));
  }

  if (args.size() == 4) {
    const auto [base, search, minimise, close] = DrawSkin(1);
    const auto zoom = [](const QImage &image) {
      return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const QList<QImage> rows{DrawPreview(base, search, minimise, close, Normal),
                             DrawPreview(base, search, minimise, close, Hot), zoom(search),
                             zoom(minimise), zoom(close)};
    int width = 0;
    int height = 0;
    for (const QImage &row : rows) {
      width = qMax(width, row.width());
      height += row.height() + 8;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage &row : rows) {
      painter.drawImage(0, y, row);
      y += row.height() + 8;
    }
    painter.end();
    if (!sheet.save(args.at(3), "PNG"))
      return Fail(QStringLiteral("cannot write %1").arg(args.at(3)));
  }
  return 0;
}
