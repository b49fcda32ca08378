/*
 * Shared drawing helpers for the picture generator: a font loaded once from a fixed file, centred
 * text drawn as filled glyph paths, linear colour mixing, a glossy plate and suit shapes. DrawText
 * builds on TextPath, and CjkFont builds on CjkFamily. Lighter and Darker both reduce to Mix,
 * which GlossyPlate and the painters use for shading. AllPictures collects every painter's
 * pictures into one vector and orders it by number.
 */
#include "paint.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace picturegen {

namespace {
const char* kCjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// The static initialiser runs once, so the font file is registered only on the first call and
// later calls return the cached family. A missing or unreadable file ends the process with exit
// status 2 instead of falling back to a system font.
QString CjkFamily() {
  static QString family = [] {
    int id = QFontDatabase::addApplicationFont(kCjkFontFile);
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
      std::fprintf(stderr, "picturegen: cannot load %s\n", kCjkFontFile);
      std::exit(2);
    }
    return families.front();
  }();
  return family;
}

QFont CjkFont(double pixelSize, bool bold) {
  QFont f(CjkFamily());
  // Rounds to the nearest whole pixel, with a minimum of 1: 10.4 gives 10, 10.5 gives 11 and 0.2
  // gives 1.
  f.setPixelSize(std::max(1, int(pixelSize + 0.5)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QPainterPath TextPath(const QRectF& box, const QString& text, const QFont& font) {
  QPainterPath path;
  // The text is laid out at the origin with its baseline at y 0. The path is then shifted so its
  // ink bounding box is centred on the box. Only the box centre is used, and nothing is clipped to
  // the box. Example: a box centre of (10,5) and a glyph centre of (6,-4) give a shift of (4,9).
  path.addText(0, 0, font, text);
  QRectF b = path.boundingRect();
  path.translate(box.center() - b.center());
  return path;
}

void DrawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
              const TextStyle& style) {
  QPainterPath path = TextPath(box, text, font);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The shadow is drawn first and skipped while fully transparent, which is the TextStyle default.
  if (style.shadow.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(style.shadow);
    p.drawPath(path.translated(style.shadowOffset));
  }
  if (style.outlineWidth > 0 && style.outline.alpha() > 0) {
    // The stroke straddles the glyph edge, and the fill drawn afterwards covers its inner half.
    // Doubling the width leaves outlineWidth visible outside the glyph.
    QPen pen(style.outline, style.outlineWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(style.fill);
  p.drawPath(path);
  p.restore();
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  // Interpolates each channel, alpha included, linearly: t 0 gives a and t 1 gives b. Example: red
  // 0.8 towards 1.0 at t 0.5 gives 0.9.
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t),
                          float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor Lighter(const QColor& c, double amount) {
  // The white keeps c's alpha, so only the colour moves and the opacity stays the same.
  QColor white(255, 255, 255, c.alpha());
  return Mix(c, white, amount);
}

QColor Darker(const QColor& c, double amount) {
  QColor black(0, 0, 0, c.alpha());
  return Mix(c, black, amount);
}

void GlossyPlate(QPainter& p, const QRectF& r, double radius, const QColor& base,
                 const QColor& rim) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, Lighter(base, 0.35));
  g.setColorAt(0.5, base);
  g.setColorAt(1, Darker(base, 0.25));
  p.setPen(QPen(rim, 1));
  p.setBrush(g);
  // Insets by half a pixel so the 1 px rim falls on pixel centres inside r.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // The sheen over the upper half.
  QRectF top = r.adjusted(2, 1.5, -2, -r.height() / 2);
  QLinearGradient s(top.topLeft(), top.bottomLeft());
  s.setColorAt(0, QColor(255, 255, 255, 120));
  s.setColorAt(1, QColor(255, 255, 255, 10));
  p.setPen(Qt::NoPen);
  p.setBrush(s);
  // The sheen rect is inset 1.5 from the top, so its corner radius shrinks by the same amount,
  // floored at zero.
  p.drawRoundedRect(top, std::max(0.0, radius - 1.5), std::max(0.0, radius - 1.5));
  p.restore();
}

// Shapes span about -0.5..0.5 on both axes with y pointing down, so DrawSuit only has to scale
// them. A value outside the four cases gives an empty path.
QPainterPath SuitPath(Suit s) {
  QPainterPath path;
  switch (s) {
    case kDiamonds:
      path.moveTo(0, -0.5);
      path.quadTo(0.14, -0.2, 0.38, 0);
      path.quadTo(0.14, 0.2, 0, 0.5);
      path.quadTo(-0.14, 0.2, -0.38, 0);
      path.quadTo(-0.14, -0.2, 0, -0.5);
      break;
    case kHearts:
      path.moveTo(0, 0.48);
      path.cubicTo(-0.2, 0.28, -0.5, 0.05, -0.47, -0.22);
      path.cubicTo(-0.44, -0.5, -0.08, -0.55, 0, -0.26);
      path.cubicTo(0.08, -0.55, 0.44, -0.5, 0.47, -0.22);
      path.cubicTo(0.5, 0.05, 0.2, 0.28, 0, 0.48);
      break;
    case kSpades: {
      path.moveTo(0, -0.5);
      path.cubicTo(0.18, -0.25, 0.5, -0.08, 0.46, 0.16);
      path.cubicTo(0.42, 0.36, 0.14, 0.38, 0.04, 0.22);
      path.cubicTo(0.06, 0.34, 0.12, 0.44, 0.2, 0.5);
      path.lineTo(-0.2, 0.5);
      path.cubicTo(-0.12, 0.44, -0.06, 0.34, -0.04, 0.22);
      path.cubicTo(-0.14, 0.38, -0.42, 0.36, -0.46, 0.16);
      path.cubicTo(-0.5, -0.08, -0.18, -0.25, 0, -0.5);
      break;
    }
    case kClubs: {
      // The club is a union of three circles, a rectangle and a stem. Winding fill and
      // simplified() merge the overlaps into one outline, so no holes appear where the parts
      // cross.
      path.setFillRule(Qt::WindingFill);
      path.addEllipse(QPointF(0, -0.25), 0.22, 0.22);
      path.addEllipse(QPointF(-0.25, 0.08), 0.22, 0.22);
      path.addEllipse(QPointF(0.25, 0.08), 0.22, 0.22);
      path.addRect(QRectF(-0.08, -0.1, 0.16, 0.25));
      QPainterPath stem;
      stem.moveTo(-0.04, 0.1);
      stem.cubicTo(-0.04, 0.3, -0.1, 0.42, -0.2, 0.5);
      stem.lineTo(0.2, 0.5);
      stem.cubicTo(0.1, 0.42, 0.04, 0.3, 0.04, 0.1);
      stem.closeSubpath();
      path.addPath(stem);
      path = path.simplified();
      break;
    }
  }
  return path;
}

QColor SuitColor(Suit s) {
  return (s == kDiamonds || s == kHearts) ? QColor(204, 20, 36) : QColor(22, 22, 30);
}

// Translating to c first means the optional 180° rotation turns the symbol about its own centre.
// The scale then stretches the unit shape to about size tall. save/restore hands the caller's
// transform, pen and brush back unchanged.
void DrawSuit(QPainter& p, Suit s, QPointF c, double size, bool flip) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(c);
  if (flip) p.rotate(180);
  p.scale(size, size);
  p.setPen(Qt::NoPen);
  p.setBrush(SuitColor(s));
  p.drawPath(SuitPath(s));
  p.restore();
}

std::vector<Picture> AllPictures() {
  std::vector<Picture> out;
  AddCards(out);
  AddButtons(out);
  AddMarks(out);
  AddPortraits(out);
  AddScenery(out);
  AddBubbles(out);
  AddSoundSettings(out);
  // Each Add function only appends, so this sort fixes the order. std::sort is not stable, so
  // pictures sharing a number keep no defined order.
  std::sort(out.begin(), out.end(),
            [](const Picture& a, const Picture& b) { return a.number < b.number; });
  return out;
}

}  // namespace picturegen
