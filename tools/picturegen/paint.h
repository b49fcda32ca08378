// Drawing helpers shared by the picture generator's painters.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace picturegen {

// One picture of the store: its number, a note for the catalogue and the
// painter that makes it.
struct Picture {
  int number;
  int width;
  int height;
  QString what;
  std::function<void(QPainter&)> paint;
};

// All pictures, in number order.
std::vector<Picture> AllPictures();

// The desktop icon at every size of the icon theme, as
// DIR/<n>x<n>/apps/vorlan.png. 0 when all were written.
int WriteIcons(const QString& dir);

void AddCards(std::vector<Picture>& out);
void AddButtons(std::vector<Picture>& out);
void AddMarks(std::vector<Picture>& out);
void AddPortraits(std::vector<Picture>& out);
void AddScenery(std::vector<Picture>& out);
void AddBubbles(std::vector<Picture>& out);
void AddSoundSettings(std::vector<Picture>& out);
// Pixel work done on a picture after painting (the felt texture), on an
// image drawn at `scale` device pixels per design pixel.
void FinishPicture(int number, QImage& img, int scale);
// The card back at any size (the few-cards stacks reuse it).
void PaintCardBack(QPainter& p, double w, double h);

// A deterministic random sequence (xorshift), the same on every machine.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Uniform in [0, 1).
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint32_t s_;
};

// The CJK face loaded from its file, so the output does not depend on the
// machine's font configuration.
QString CjkFamily();
QFont CjkFont(double pixelSize, bool bold = true);

// Text centred in `box`, with an optional outline and drop shadow.
struct TextStyle {
  QColor fill = Qt::white;
  QColor outline = Qt::transparent;
  double outlineWidth = 0;
  QColor shadow = Qt::transparent;
  QPointF shadowOffset{1, 1};
};
void DrawText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
              const TextStyle& style);
// The outline path of `text` centred in `box`.
QPainterPath TextPath(const QRectF& box, const QString& text, const QFont& font);

QColor Mix(const QColor& a, const QColor& b, double t);
QColor Lighter(const QColor& c, double amount);  // towards white, 0..1
QColor Darker(const QColor& c, double amount);   // towards black, 0..1

// A glossy rounded plate: a vertical gradient of `base`, a light upper sheen
// and a darker rim.
void GlossyPlate(QPainter& p, const QRectF& r, double radius, const QColor& base,
                 const QColor& rim);

// Suit shapes in a unit box centred at the origin (about -0.5..0.5).
enum Suit { kDiamonds = 0, kClubs = 1, kHearts = 2, kSpades = 3 };
QPainterPath SuitPath(Suit s);
QColor SuitColor(Suit s);
// A suit symbol of height `size` centred at `c`, upside down when `flip`.
void DrawSuit(QPainter& p, Suit s, QPointF c, double size, bool flip = false);

}  // namespace picturegen
