// Twenty player portraits, 85 x 90: ten men (240..249) and ten women
// (250..259), each with their own hair, skin, clothes and accessories.
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "paint.h"

namespace picturegen {

namespace {

// AddPortraits passes the same 85 x 90 as each picture's size.
constexpr double kW = 85, kH = 90;
// Face, hair and accessory coordinates are all offsets from these four values, so changing them
// moves every feature together. The head spans y 21.5 to 58.5.
constexpr double kCx = 42.5, kCy = 40;   // head centre
constexpr double kRx = 15.5, kRy = 18.5;  // head radii

// LookOf uses each style exactly once: the first ten for indices 0..9 and the rest for 10..19.
// BackHair and FrontHair switch only on the style, not on Look::female.
enum class Hair {
  Crop, SidePart, Spiky, Cap, Curly, Long, Buzz, Slick, Quiff, Bald,  // men
  Straight, Ponytail, Bun, Bob, Twintails, Waves, Pixie, Braids, Side, Headband,  // women
};

// Each value is a distinct power of two. They are combined with | into Look::extras and tested
// with &.
enum Extra : unsigned {
  kNone = 0,
  kGlasses = 1,
  kBeard = 2,
  kMoustache = 4,
  kEarrings = 8,
  kBow = 16,
  kHeadphones = 32,
  kFreckles = 64,
  kNecklace = 128,
  kSunglasses = 256,
  kTie = 512,
  kFlower = 1024,
};

// female selects the eye shape, lashes, lip colour, cheek strength, brow width and neckline.
struct Look {
  bool female;
  Hair hair;
  QColor hairColor, skin, shirt, background;
  unsigned extras;
  int mouth;  // 0 smile, 1 grin, 2 small
};

// Tones run from lightest at 0 to darkest at 4. LookOf only passes indices in that range.
QColor Skin(int i) {
  const QColor tones[5] = {QColor(255, 224, 196), QColor(246, 206, 168), QColor(226, 178, 132),
                           QColor(196, 140, 96), QColor(150, 100, 66)};
  return tones[i];
}

// Face compares hairColor against kGrey to pick a separate brow colour, so grey-haired looks must
// use this same constant.
const QColor kBlack(34, 30, 30), kBrown(96, 58, 30), kChestnut(140, 70, 36),
    kBlond(232, 194, 100), kGrey(170, 170, 176), kRed(176, 64, 30), kAuburn(120, 40, 30);

// Cases 0..9 are men and 10..18 are women. Any other index, including 19, takes the default. Field
// order is female, hair, hairColor, skin, shirt, background, extras, mouth.
Look LookOf(int i) {
  switch (i) {
    case 0: return {false, Hair::Crop, kBlack, Skin(1), QColor(40, 90, 170), QColor(140, 190, 230), kNone, 0};
    case 1: return {false, Hair::SidePart, kBrown, Skin(0), QColor(230, 230, 236), QColor(170, 210, 170), kGlasses | kTie, 0};
    case 2: return {false, Hair::Spiky, kBlack, Skin(2), QColor(210, 60, 50), QColor(250, 210, 130), kNone, 1};
    case 3: return {false, Hair::Cap, kBlack, Skin(1), QColor(40, 140, 90), QColor(150, 200, 240), kNone, 1};
    case 4: return {false, Hair::Curly, kBlack, Skin(4), QColor(240, 170, 40), QColor(200, 170, 230), kNone, 0};
    case 5: return {false, Hair::Slick, kGrey, Skin(1), QColor(60, 60, 80), QColor(220, 200, 170), kBeard | kMoustache, 2};
    case 6: return {false, Hair::Buzz, kBrown, Skin(3), QColor(120, 70, 160), QColor(170, 220, 210), kHeadphones, 1};
    case 7: return {false, Hair::Long, kChestnut, Skin(0), QColor(70, 110, 60), QColor(240, 190, 170), kMoustache, 0};
    case 8: return {false, Hair::Quiff, kBlond, Skin(0), QColor(30, 40, 60), QColor(180, 180, 230), kSunglasses, 1};
    case 9: return {false, Hair::Bald, kBrown, Skin(2), QColor(170, 40, 50), QColor(230, 220, 160), kGlasses | kBeard, 0};
    case 10: return {true, Hair::Straight, kBlack, Skin(0), QColor(230, 90, 130), QColor(255, 210, 220), kEarrings, 0};
    case 11: return {true, Hair::Ponytail, kChestnut, Skin(1), QColor(60, 160, 200), QColor(200, 235, 200), kBow, 1};
    case 12: return {true, Hair::Bun, kBlack, Skin(1), QColor(180, 40, 50), QColor(250, 220, 160), kEarrings | kNecklace, 0};
    case 13: return {true, Hair::Bob, kAuburn, Skin(0), QColor(250, 200, 60), QColor(180, 210, 250), kGlasses, 0};
    case 14: return {true, Hair::Twintails, kBlond, Skin(0), QColor(120, 90, 200), QColor(255, 200, 230), kBow | kFreckles, 1};
    case 15: return {true, Hair::Waves, kBrown, Skin(3), QColor(40, 150, 120), QColor(250, 230, 190), kEarrings | kFlower, 0};
    case 16: return {true, Hair::Pixie, kRed, Skin(0), QColor(40, 60, 120), QColor(200, 230, 240), kFreckles | kEarrings, 1};
    case 17: return {true, Hair::Braids, kBlack, Skin(2), QColor(210, 110, 40), QColor(210, 200, 240), kNone, 0};
    case 18: return {true, Hair::Side, kBlack, Skin(1), QColor(30, 30, 40), QColor(240, 200, 200), kNecklace | kEarrings, 2};
    default: return {true, Hair::Headband, kChestnut, Skin(4), QColor(250, 250, 250), QColor(190, 230, 190), kEarrings, 1};
  }
}

// Round caps and joins give short strokes such as lashes and brows soft ends.
QPen Ink(const QColor& c, double w = 1) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QPainterPath HeadPath() {
  QPainterPath head;
  // A rounded jaw: wider at the temples than at the chin.
  head.moveTo(kCx, kCy - kRy);
  // Four cubics trace the head from the crown at y 21.5 down the right side to the jaw at kCy+9.
  // They continue to the chin at y 59.5 and mirror back up the left side.
  head.cubicTo(kCx + kRx * 1.1, kCy - kRy, kCx + kRx * 1.05, kCy + 2, kCx + kRx * 0.85, kCy + 9);
  head.cubicTo(kCx + kRx * 0.6, kCy + kRy, kCx + 4, kCy + kRy + 1, kCx, kCy + kRy + 1);
  head.cubicTo(kCx - 4, kCy + kRy + 1, kCx - kRx * 0.6, kCy + kRy, kCx - kRx * 0.85, kCy + 9);
  head.cubicTo(kCx - kRx * 1.05, kCy + 2, kCx - kRx * 1.1, kCy - kRy, kCx, kCy - kRy);
  return head;
}

void Background(QPainter& p, const Look& l) {
  // A radius of 70 about (42.5,30) covers the whole 85 x 90 frame, fading from a lighter centre to
  // a slightly darker edge.
  QRadialGradient g(QPointF(kCx, 30), 70);
  g.setColorAt(0, Lighter(l.background, 0.5));
  g.setColorAt(1, Darker(l.background, 0.1));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0, 0, kW, kH), 8, 8);
  // A few soft circles for depth.
  p.setBrush(QColor(255, 255, 255, 40));
  p.drawEllipse(QPointF(12, 14), 10, 10);
  p.drawEllipse(QPointF(74, 24), 6, 6);
}

// Hair that falls behind the head and shoulders.
void BackHair(QPainter& p, const Look& l) {
  p.setPen(Ink(Darker(l.hairColor, 0.4), 0.8));
  p.setBrush(l.hairColor);
  QPainterPath h;
  switch (l.hair) {
    case Hair::Straight:
    case Hair::Headband:
    case Hair::Side:
      // The rect runs x 23..62 and y 19.5..71.5, so the hair hangs past the chin onto the
      // shoulders.
      h.addRoundedRect(QRectF(kCx - kRx - 4, kCy - kRy - 2, 2 * kRx + 8, 52), 14, 14);
      break;
    case Hair::Waves:
      for (int i = 0; i < 7; ++i) {
        // On each side, seven ellipses step 6.5 px down from y 34 to 73. A larger ellipse sits
        // behind the crown.
        double y = kCy - 6 + i * 6.5;
        h.addEllipse(QPointF(kCx - kRx - 1, y), 6.5, 5.5);
        h.addEllipse(QPointF(kCx + kRx + 1, y), 6.5, 5.5);
      }
      h.addEllipse(QPointF(kCx, kCy - 4), kRx + 6, kRy + 4);
      break;
    case Hair::Long:
      h.addRoundedRect(QRectF(kCx - kRx - 3, kCy - kRy - 1, 2 * kRx + 6, 40), 12, 12);
      break;
    case Hair::Braids:
      h.addEllipse(QPointF(kCx, kCy - 4), kRx + 3, kRy + 2);
      for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 5; ++i) {
          h.addEllipse(QPointF(kCx + side * (kRx + 1), kCy + 6 + i * 7), 4.2, 4.4);
        }
      }
      break;
    case Hair::Twintails:
      h.addEllipse(QPointF(kCx - kRx - 8, kCy + 6), 8, 17);
      h.addEllipse(QPointF(kCx + kRx + 8, kCy + 6), 8, 17);
      break;
    case Hair::Ponytail:
      h.addEllipse(QPointF(kCx + kRx + 5, kCy - 6), 7, 15);
      break;
    case Hair::Bun:
      h.addEllipse(QPointF(kCx, kCy - kRy - 5), 9, 8);
      break;
    case Hair::Bob:
      h.addRoundedRect(QRectF(kCx - kRx - 5, kCy - kRy - 3, 2 * kRx + 10, 36), 14, 14);
      break;
    case Hair::Curly:
      for (int i = 0; i < 12; ++i) {
        // Angles from π to 2π in eleven steps place 12 puffs along the upper half of an ellipse
        // around the head, because sin is never positive there.
        double a = M_PI + i * M_PI / 11;
        h.addEllipse(QPointF(kCx + (kRx + 2) * std::cos(a), kCy - 4 + (kRy + 1) * std::sin(a)), 6.5, 6.5);
      }
      break;
    default:
      // Crop, SidePart, Spiky, Cap, Buzz, Slick, Quiff, Bald and Pixie have no hair behind the
      // head, so nothing is drawn.
      return;
  }
  // Merging the overlapping shapes makes the dark pen trace only the outer edge, not every circle
  // inside the mass.
  p.drawPath(h.simplified());
}

void Body(QPainter& p, const Look& l) {
  // Neck.
  p.setPen(Ink(Darker(l.skin, 0.35), 0.8));
  p.setBrush(Darker(l.skin, 0.06));
  // The neck spans y 54.5..66.5. The torso drawn next covers its lower end, and the head drawn
  // later in Face covers its top.
  p.drawRect(QRectF(kCx - 6, kCy + kRy - 4, 12, 12));
  // Shoulders and shirt.
  QPainterPath torso;
  // The torso is symmetric about the centre, since kW-20 and kW-6 mirror 20 and 6. It rises from
  // the bottom corners to the collar line at y 64.
  torso.moveTo(6, kH);
  torso.cubicTo(6, 72, 20, 66, kCx - 7, 64);
  torso.lineTo(kCx + 7, 64);
  torso.cubicTo(kW - 20, 66, kW - 6, 72, kW - 6, kH);
  torso.closeSubpath();
  QLinearGradient g(0, 64, 0, kH);
  g.setColorAt(0, Lighter(l.shirt, 0.15));
  g.setColorAt(1, Darker(l.shirt, 0.2));
  p.setPen(Ink(Darker(l.shirt, 0.5), 0.9));
  p.setBrush(g);
  p.drawPath(torso);
  if (l.female) {
    // A round neckline.
    p.setPen(Ink(Darker(l.shirt, 0.45), 0.8));
    p.setBrush(Darker(l.skin, 0.06));
    // Qt angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. Starting at 180°
    // and spanning 180° gives the lower half, a U of skin over the shirt.
    p.drawChord(QRectF(kCx - 10, 56, 20, 16), 180 * 16, 180 * 16);
  } else {
    // A shirt collar.
    p.setPen(Ink(Darker(l.shirt, 0.5), 0.8));
    p.setBrush(Lighter(l.shirt, 0.5));
    QPainterPath left, right;
    // The two flaps mirror each other and meet at (kCx,71), where the tie knot starts.
    left.moveTo(kCx - 8, 63);
    left.lineTo(kCx, 71);
    left.lineTo(kCx - 4, 74);
    left.lineTo(kCx - 11, 66);
    left.closeSubpath();
    right.moveTo(kCx + 8, 63);
    right.lineTo(kCx, 71);
    right.lineTo(kCx + 4, 74);
    right.lineTo(kCx + 11, 66);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
  }
  if (l.extras & kTie) {
    p.setPen(Ink(QColor(90, 10, 20), 0.8));
    p.setBrush(QColor(190, 30, 50));
    QPainterPath tie;
    tie.moveTo(kCx - 2.5, 71);
    tie.lineTo(kCx + 2.5, 71);
    tie.lineTo(kCx + 4, 86);
    tie.lineTo(kCx, 90);
    tie.lineTo(kCx - 4, 86);
    tie.closeSubpath();
    p.drawPath(tie);
  }
  if (l.extras & kNecklace) {
    p.setPen(Ink(QColor(230, 190, 80), 1.1));
    p.setBrush(Qt::NoBrush);
    // The arc from 200° to 340° is the lower curve of a rect whose bottom is y 70, where the
    // pendant hangs.
    p.drawArc(QRectF(kCx - 9, 54, 18, 16), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 230));
    p.drawEllipse(QPointF(kCx, 70), 2, 2);
  }
}

void Face(QPainter& p, const Look& l) {
  QColor line = Darker(l.skin, 0.45);
  // Ears.
  p.setPen(Ink(line, 0.8));
  p.setBrush(l.skin);
  // The ears are drawn before the head so the head covers their inner halves.
  p.drawEllipse(QPointF(kCx - kRx, kCy + 3), 3.5, 5);
  p.drawEllipse(QPointF(kCx + kRx, kCy + 3), 3.5, 5);
  // Head.
  QRadialGradient g(QPointF(kCx - 4, kCy - 6), kRy * 1.6);
  g.setColorAt(0, Lighter(l.skin, 0.12));
  g.setColorAt(1, Darker(l.skin, 0.06));
  p.setBrush(g);
  p.drawPath(HeadPath());
  // Eyes.
  double ey = kCy + 2;
  for (int side = -1; side <= 1; side += 2) {
    QPointF e(kCx + side * 6, ey);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(e, 3.2, l.female ? 3 : 2.5);
    p.setBrush(l.female ? QColor(70, 50, 40) : QColor(50, 40, 34));
    p.drawEllipse(e + QPointF(0, 0.3), 2, 2.1);
    p.setBrush(Qt::white);
    p.drawEllipse(e + QPointF(-0.7, -0.6), 0.7, 0.7);
    if (l.female) {
      // Lashes.
      p.setPen(Ink(QColor(40, 30, 30), 1));
      // side mirrors the lash outward. For the left eye (side -1) it runs from x offset -3 to
      // -4.6.
      p.drawLine(e + QPointF(side * 3, -1.8), e + QPointF(side * 4.6, -3));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(e.x() - 3.4, e.y() - 3.3, 6.8, 6), 20 * 16, 140 * 16);
    }
    // Brows.
    p.setPen(Ink(Darker(l.hairColor == kGrey ? QColor(120, 120, 120) : l.hairColor, 0.2),
                 l.female ? 1 : 1.6));
    // Grey hair takes its brows from a fixed mid grey, darker than kGrey. The outer end of each
    // brow sits 0.7 px higher than the inner end.
    p.drawLine(QPointF(kCx + side * 3, ey - 5.5), QPointF(kCx + side * 9, ey - 6.2));
  }
  // Nose.
  p.setPen(Ink(line, 0.9));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(kCx - 2, ey + 3, 4, 4), 200 * 16, 140 * 16);
  // Cheeks.
  p.setPen(Qt::NoPen);
  // The cheek alpha is 80 for women and 40 for men.
  p.setBrush(QColor(240, 110, 110, l.female ? 80 : 40));
  p.drawEllipse(QPointF(kCx - 9, ey + 6), 3, 1.8);
  p.drawEllipse(QPointF(kCx + 9, ey + 6), 3, 1.8);
  if (l.extras & kFreckles) {
    p.setBrush(QColor(170, 100, 60, 160));
    for (int side = -1; side <= 1; side += 2) {
      p.drawEllipse(QPointF(kCx + side * 8, ey + 4.5), 0.6, 0.6);
      p.drawEllipse(QPointF(kCx + side * 10, ey + 5.5), 0.6, 0.6);
      p.drawEllipse(QPointF(kCx + side * 7.5, ey + 6.5), 0.6, 0.6);
    }
  }
  // Mouth.
  QColor lip = l.female ? QColor(210, 60, 80) : QColor(170, 70, 60);
  double my = ey + 10;
  // Mouth 1 is a closed bowl with a white strip of teeth. Mouth 2 is a narrow arc of half-width
  // 2.5. Any other value is an arc of half-width 4.
  if (l.mouth == 1) {
    QPainterPath grin;
    grin.moveTo(kCx - 5, my - 1);
    grin.quadTo(kCx, my + 6, kCx + 5, my - 1);
    grin.closeSubpath();
    p.setPen(Ink(Darker(lip, 0.3), 0.8));
    p.setBrush(QColor(120, 30, 40));
    p.drawPath(grin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(kCx - 3.5, my - 0.8, 7, 1.4));
  } else {
    p.setPen(Ink(lip, l.female ? 1.5 : 1.2));
    p.setBrush(Qt::NoBrush);
    double half = l.mouth == 2 ? 2.5 : 4;
    p.drawArc(QRectF(kCx - half, my - 3, 2 * half, 5), 200 * 16, 140 * 16);
  }
  if (l.extras & kMoustache) {
    p.setPen(Ink(Darker(l.hairColor, 0.3), 0.6));
    p.setBrush(l.hairColor);
    QPainterPath m;
    // Two wings run from the centre out to ±7 px, just above the mouth line at kCy+12.
    m.moveTo(kCx, my - 3.2);
    m.cubicTo(kCx + 3, my - 5, kCx + 7, my - 3, kCx + 7, my - 1);
    m.cubicTo(kCx + 4, my - 2.5, kCx + 2, my - 2, kCx, my - 1.8);
    m.cubicTo(kCx - 2, my - 2, kCx - 4, my - 2.5, kCx - 7, my - 1);
    m.cubicTo(kCx - 7, my - 3, kCx - 3, my - 5, kCx, my - 3.2);
    p.drawPath(m);
  }
  if (l.extras & kBeard) {
    p.setPen(Ink(Darker(l.hairColor, 0.3), 0.6));
    QColor b = l.hairColor;
    p.setBrush(b);
    QPainterPath beard;
    // The outline follows the jaw from the cheeks at kCy+4 down around the chin. It returns along
    // a curve under the mouth, leaving the upper face bare.
    beard.moveTo(kCx - kRx * 0.9, kCy + 4);
    beard.cubicTo(kCx - kRx * 0.8, kCy + kRy + 4, kCx + kRx * 0.8, kCy + kRy + 4, kCx + kRx * 0.9, kCy + 4);
    beard.cubicTo(kCx + 8, my + 4, kCx - 8, my + 4, kCx - kRx * 0.9, kCy + 4);
    p.drawPath(beard);
    // Keep the mouth visible through the beard.
    p.setPen(Ink(lip, 1.2));
    p.setBrush(Qt::NoBrush);
    // Whatever the mouth style, a plain 6 px arc is drawn over the beard.
    p.drawArc(QRectF(kCx - 3, my - 2.5, 6, 4), 200 * 16, 140 * 16);
  }
}

// Hair over the forehead and the top of the head.
void FrontHair(QPainter& p, const Look& l) {
  QColor hc = l.hairColor;
  p.setPen(Ink(Darker(hc, 0.4), 0.8));
  // The gradient runs from 6 px above the crown down to the head centre, lightest at the top.
  QLinearGradient g(0, kCy - kRy - 6, 0, kCy);
  g.setColorAt(0, Lighter(hc, 0.2));
  g.setColorAt(1, hc);
  p.setBrush(g);
  QPainterPath h;
  double top = kCy - kRy;
  switch (l.hair) {
    case Hair::Crop:
      h.moveTo(kCx - kRx - 1, kCy - 2);
      h.cubicTo(kCx - kRx - 3, top - 6, kCx + kRx + 3, top - 6, kCx + kRx + 1, kCy - 2);
      h.cubicTo(kCx + 8, top + 6, kCx - 8, top + 6, kCx - kRx - 1, kCy - 2);
      break;
    case Hair::SidePart:
      h.moveTo(kCx - kRx - 1, kCy);
      h.cubicTo(kCx - kRx - 4, top - 8, kCx + kRx + 5, top - 7, kCx + kRx + 1, kCy - 1);
      h.cubicTo(kCx + kRx - 2, top + 6, kCx - 2, top + 10, kCx - 6, top + 4);
      h.cubicTo(kCx - 8, top + 8, kCx - kRx + 1, top + 12, kCx - kRx - 1, kCy);
      break;
    case Hair::Spiky: {
      h.moveTo(kCx - kRx - 1, kCy - 1);
      const int n = 7;
      for (int i = 0; i <= n; ++i) {
        // Seven steps of 33/7 ≈ 4.71 px span the head. Each peak falls half a step before x, odd
        // peaks sit 4 px lower, and peaks drop 0.6 px per step from index 3.5. Example: i 1 gives
        // top-6.5 and i 2 gives top-9.9.
        double x = kCx - kRx - 1 + i * (2 * kRx + 2) / n;
        double peak = top - 9 + (i % 2) * 4 - std::abs(i - n / 2.0) * 0.6;
        if (i > 0) h.lineTo(x - (2 * kRx + 2) / n / 2, peak);
        h.lineTo(x, top + 2 + (i % 2));
      }
      h.lineTo(kCx + kRx + 1, kCy - 1);
      h.cubicTo(kCx + 6, top + 7, kCx - 6, top + 7, kCx - kRx - 1, kCy - 1);
      break;
    }
    case Hair::Cap: {
      // A baseball cap, peak to the side.
      QColor cap(220, 60, 40);
      // The cap, its peak and the badge are drawn here, and the case returns early. This skips
      // both the shared drawPath and the highlight arc.
      p.setBrush(cap);
      p.setPen(Ink(Darker(cap, 0.5), 0.9));
      h.moveTo(kCx - kRx - 2, kCy - 4);
      h.cubicTo(kCx - kRx - 2, top - 10, kCx + kRx + 2, top - 10, kCx + kRx + 2, kCy - 4);
      h.closeSubpath();
      p.drawPath(h);
      QPainterPath peak;
      peak.moveTo(kCx - 4, kCy - 5);
      peak.cubicTo(kCx + 8, kCy - 9, kCx + 24, kCy - 8, kCx + 28, kCy - 3);
      peak.cubicTo(kCx + 20, kCy - 2, kCx + 8, kCy - 2, kCx - 4, kCy - 5);
      p.setBrush(Darker(cap, 0.15));
      p.drawPath(peak);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(kCx - 3, top - 2), 5, 4);
      TextStyle st;
      st.fill = cap;
      // The letter is filled in the cap colour on the white badge, with no outline or shadow.
      DrawText(p, QRectF(kCx - 8, top - 6, 10, 8), "V", CjkFont(7, true), st);
      return;
    }
    case Hair::Curly:
      for (int i = 0; i < 9; ++i) {
        double a = M_PI * 1.05 + i * M_PI * 0.9 / 8;
        h.addEllipse(QPointF(kCx + kRx * 0.95 * std::cos(a), kCy - 5 + kRy * std::sin(a)), 6, 6);
      }
      h = h.simplified();
      break;
    case Hair::Long:
      h.moveTo(kCx - kRx - 2, kCy + 8);
      h.cubicTo(kCx - kRx - 4, top - 8, kCx + kRx + 4, top - 8, kCx + kRx + 2, kCy + 8);
      h.cubicTo(kCx + kRx - 2, kCy - 6, kCx + 4, top + 8, kCx, top + 6);
      h.cubicTo(kCx - 4, top + 8, kCx - kRx + 2, kCy - 6, kCx - kRx - 2, kCy + 8);
      break;
    case Hair::Buzz:
      // Alpha 200 lets the scalp show faintly through the short hair.
      p.setBrush(QColor(hc.red(), hc.green(), hc.blue(), 200));
      h.moveTo(kCx - kRx + 0.5, kCy - 4);
      h.cubicTo(kCx - kRx - 1, top - 3, kCx + kRx + 1, top - 3, kCx + kRx - 0.5, kCy - 4);
      h.cubicTo(kCx + 6, top + 4, kCx - 6, top + 4, kCx - kRx + 0.5, kCy - 4);
      break;
    case Hair::Slick:
      h.moveTo(kCx - kRx - 1, kCy - 1);
      h.cubicTo(kCx - kRx - 2, top - 7, kCx + kRx + 2, top - 7, kCx + kRx + 1, kCy - 1);
      h.cubicTo(kCx + kRx - 3, top + 2, kCx - kRx + 3, top + 2, kCx - kRx - 1, kCy - 1);
      break;
    case Hair::Quiff:
      h.moveTo(kCx - kRx - 1, kCy - 1);
      h.cubicTo(kCx - kRx - 2, top - 4, kCx - 6, top - 12, kCx + 6, top - 12);
      h.cubicTo(kCx + 16, top - 12, kCx + kRx + 3, top - 4, kCx + kRx + 1, kCy - 1);
      h.cubicTo(kCx + 6, top + 5, kCx - 6, top + 5, kCx - kRx - 1, kCy - 1);
      break;
    case Hair::Bald:
      // Only a fringe of hair above the ears.
      h.addEllipse(QPointF(kCx - kRx + 1, kCy - 4), 3, 6);
      h.addEllipse(QPointF(kCx + kRx - 1, kCy - 4), 3, 6);
      break;
    case Hair::Straight:
    case Hair::Side:
    case Hair::Headband:
      h.moveTo(kCx - kRx - 3, kCy + 6);
      h.cubicTo(kCx - kRx - 4, top - 8, kCx + kRx + 4, top - 8, kCx + kRx + 3, kCy + 6);
      // Side sweeps in one curve from the right temple to low on the left. Straight and Headband
      // instead cut a fringe with straight drops at both temples.
      if (l.hair == Hair::Side) {
        h.cubicTo(kCx + kRx - 1, kCy - 8, kCx + 4, top + 4, kCx - kRx + 2, kCy - 2);
        h.lineTo(kCx - kRx - 3, kCy + 6);
      } else {
        h.lineTo(kCx + kRx - 1, kCy - 6);
        h.cubicTo(kCx + 8, top + 9, kCx - 8, top + 9, kCx - kRx + 1, kCy - 6);
        h.lineTo(kCx - kRx - 3, kCy + 6);
      }
      break;
    case Hair::Ponytail:
    case Hair::Bun:
    case Hair::Braids:
    case Hair::Twintails:
      h.moveTo(kCx - kRx - 1, kCy - 1);
      h.cubicTo(kCx - kRx - 3, top - 7, kCx + kRx + 3, top - 7, kCx + kRx + 1, kCy - 1);
      h.cubicTo(kCx + kRx - 3, top + 4, kCx + 3, top + 3, kCx, top + 6);
      h.cubicTo(kCx - 3, top + 3, kCx - kRx + 3, top + 4, kCx - kRx - 1, kCy - 1);
      break;
    case Hair::Bob:
      // The outer dome reaches down to kCy+12, and a square cut-out leaves the face open.
      h.moveTo(kCx - kRx - 5, kCy + 12);
      h.cubicTo(kCx - kRx - 6, top - 9, kCx + kRx + 6, top - 9, kCx + kRx + 5, kCy + 12);
      h.lineTo(kCx + kRx - 1, kCy + 12);
      h.lineTo(kCx + kRx - 1, top + 10);
      h.lineTo(kCx - kRx + 1, top + 10);
      h.lineTo(kCx - kRx + 1, kCy + 12);
      h.closeSubpath();
      break;
    case Hair::Waves:
      h.moveTo(kCx - kRx - 2, kCy + 4);
      h.cubicTo(kCx - kRx - 4, top - 8, kCx + kRx + 4, top - 8, kCx + kRx + 2, kCy + 4);
      h.cubicTo(kCx + kRx - 4, top + 6, kCx - 2, top + 2, kCx - 6, top + 8);
      h.cubicTo(kCx - 10, top + 10, kCx - kRx, top + 14, kCx - kRx - 2, kCy + 4);
      break;
    case Hair::Pixie:
      h.moveTo(kCx - kRx - 1, kCy + 1);
      h.cubicTo(kCx - kRx - 3, top - 7, kCx + kRx + 3, top - 7, kCx + kRx + 1, kCy - 2);
      h.lineTo(kCx + 5, top + 7);
      h.lineTo(kCx + 2, top + 4);
      h.lineTo(kCx - 4, top + 9);
      h.lineTo(kCx - 6, top + 6);
      h.cubicTo(kCx - 10, top + 10, kCx - kRx, kCy - 4, kCx - kRx - 1, kCy + 1);
      break;
  }
  p.drawPath(h);
  // A highlight across the hair.
  if (l.hair != Hair::Bald && l.hair != Hair::Buzz && l.hair != Hair::Curly) {
    p.setPen(Ink(QColor(255, 255, 255, 70), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(kCx - 10, top - 3, 20, 10), 40 * 16, 100 * 16);
  }
}

void Accessories(QPainter& p, const Look& l) {
  double ey = kCy + 2;
  // Two 9 px lenses are joined by a bridge. Arms run from their outer edges to the temples at
  // kCx±kRx.
  if (l.extras & kGlasses) {
    p.setPen(Ink(QColor(40, 40, 50), 1.1));
    p.setBrush(QColor(200, 230, 255, 50));
    p.drawRoundedRect(QRectF(kCx - 11, ey - 3.8, 9, 7.4), 2.5, 2.5);
    p.drawRoundedRect(QRectF(kCx + 2, ey - 3.8, 9, 7.4), 2.5, 2.5);
    p.drawLine(QPointF(kCx - 2, ey - 1), QPointF(kCx + 2, ey - 1));
    p.drawLine(QPointF(kCx - 11, ey - 1.5), QPointF(kCx - kRx, ey - 2.5));
    p.drawLine(QPointF(kCx + 11, ey - 1.5), QPointF(kCx + kRx, ey - 2.5));
  }
  if (l.extras & kSunglasses) {
    p.setPen(Ink(QColor(20, 20, 24), 1));
    QLinearGradient g(0, ey - 4, 0, ey + 4);
    g.setColorAt(0, QColor(70, 80, 110));
    g.setColorAt(1, QColor(10, 10, 20));
    p.setBrush(g);
    QPainterPath lens;
    lens.addRoundedRect(QRectF(kCx - 12, ey - 4, 10.5, 7.5), 3, 3);
    lens.addRoundedRect(QRectF(kCx + 1.5, ey - 4, 10.5, 7.5), 3, 3);
    p.drawPath(lens);
    p.drawLine(QPointF(kCx - 1.5, ey - 2), QPointF(kCx + 1.5, ey - 2));
    // Light streaks across the top of each lens act as reflections.
    p.setPen(Ink(QColor(255, 255, 255, 140), 1));
    p.drawLine(QPointF(kCx - 10, ey - 2.5), QPointF(kCx - 7, ey - 2.5));
    p.drawLine(QPointF(kCx + 3.5, ey - 2.5), QPointF(kCx + 6.5, ey - 2.5));
  }
  if (l.extras & kEarrings) {
    p.setPen(Ink(QColor(160, 120, 20), 0.6));
    p.setBrush(QColor(250, 210, 70));
    // The ears reach down to kCy+8, so studs at kCy+9.5 hang just below the lobes.
    p.drawEllipse(QPointF(kCx - kRx - 0.5, kCy + 9.5), 1.6, 1.6);
    p.drawEllipse(QPointF(kCx + kRx + 0.5, kCy + 9.5), 1.6, 1.6);
  }
  if (l.extras & kBow) {
    QColor bow(230, 60, 110);
    p.setPen(Ink(Darker(bow, 0.4), 0.7));
    p.setBrush(bow);
    // Two triangles meet at a knot on the right of the crown.
    QPointF c(kCx + 10, kCy - kRy + 1);
    QPainterPath b;
    b.moveTo(c);
    b.lineTo(c + QPointF(-7, -5));
    b.lineTo(c + QPointF(-7, 5));
    b.closeSubpath();
    b.moveTo(c);
    b.lineTo(c + QPointF(7, -5));
    b.lineTo(c + QPointF(7, 5));
    b.closeSubpath();
    p.drawPath(b);
    p.drawEllipse(c, 2, 2);
  }
  if (l.extras & kFlower) {
    QPointF c(kCx - 12, kCy - kRy + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 130, 160));
    for (int i = 0; i < 5; ++i) {
      double a = i * 2 * M_PI / 5;
      // Five petals, one every 72°, sit 3.2 px from the centre.
      p.drawEllipse(c + QPointF(3.2 * std::cos(a), 3.2 * std::sin(a)), 2.6, 2.6);
    }
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(c, 1.8, 1.8);
  }
  // The headband follows the hair style, not an extras flag. The twintail ties below work the same
  // way.
  if (l.hair == Hair::Headband) {
    QColor band(240, 140, 40);
    p.setPen(Ink(Darker(band, 0.4), 0.7));
    p.setBrush(band);
    QPainterPath hb;
    hb.moveTo(kCx - kRx - 2, kCy - 8);
    hb.cubicTo(kCx - kRx, kCy - kRy - 6, kCx + kRx, kCy - kRy - 6, kCx + kRx + 2, kCy - 8);
    hb.lineTo(kCx + kRx + 1, kCy - 4);
    hb.cubicTo(kCx + kRx - 2, kCy - kRy - 2, kCx - kRx + 2, kCy - kRy - 2, kCx - kRx - 1, kCy - 4);
    hb.closeSubpath();
    p.drawPath(hb);
  }
  if (l.hair == Hair::Twintails) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 90, 200));
    p.drawEllipse(QPointF(kCx - kRx - 3, kCy - 8), 2.6, 2.6);
    p.drawEllipse(QPointF(kCx + kRx + 3, kCy - 8), 2.6, 2.6);
  }
  if (l.extras & kHeadphones) {
    QColor hp(40, 40, 50);
    p.setPen(Ink(hp, 3));
    p.setBrush(Qt::NoBrush);
    // The band arcs over the crown from 10° to 170°. The red cups sit over both ears at the head's
    // sides.
    p.drawArc(QRectF(kCx - kRx - 3, kCy - kRy - 4, 2 * kRx + 6, 2 * kRy + 8), 10 * 16, 160 * 16);
    p.setPen(Ink(Darker(hp, 0.3), 0.8));
    p.setBrush(QColor(230, 60, 60));
    p.drawRoundedRect(QRectF(kCx - kRx - 6, kCy - 4, 7, 12), 3, 3);
    p.drawRoundedRect(QRectF(kCx + kRx - 1, kCy - 4, 7, 12), 3, 3);
  }
}

void Portrait(QPainter& p, int i) {
  // Drawing order sets the layering: the body covers the back hair, the face covers the neck, and
  // the front hair and accessories go on top.
  Look l = LookOf(i);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0, 0, kW, kH), 8, 8);
  // Clipping to the rounded frame keeps the enlarged figure inside the picture.
  p.setClipPath(frame);
  Background(p, l);
  // The figure a little larger than drawn, anchored at the bottom: the
  // portraits are often shown shrunk to 70 x 62.
  p.translate(kW / 2, kH);
  // The bottom centre (42.5,90) stays fixed under this transform. The head centre (42.5,40) moves
  // up to y 90-50×1.12 = 34.
  p.scale(1.12, 1.12);
  p.translate(-kW / 2, -kH);
  BackHair(p, l);
  Body(p, l);
  Face(p, l);
  FrontHair(p, l);
  Accessories(p, l);
  // The transform and clip are cleared so the frame lines sit exactly on the unscaled picture
  // edge.
  p.resetTransform();
  p.setClipping(false);
  // A thin frame so the portrait sits well on any background.
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1, 1, kW - 2, kH - 2), 7, 7);
  // A dark 1 px edge is drawn outside the white inner line.
  p.setPen(QPen(QColor(0, 0, 0, 90), 1));
  p.drawRoundedRect(QRectF(0.5, 0.5, kW - 1, kH - 1), 8, 8);
}

}  // namespace

void AddPortraits(std::vector<Picture>& out) {
  for (int i = 0; i < 20; ++i) {
    QString name = i < 10 ? QString("m%1").arg(i + 1) : QString("w%1").arg(i - 9);
    // Example: i 12 gives number 252 and "portrait w3". i is captured by value, so each painter
    // keeps its own index after the loop ends.
    out.push_back({240 + i, 85, 90, "portrait " + name, [=](QPainter& p) { Portrait(p, i); }});
  }
}

}  // namespace picturegen
