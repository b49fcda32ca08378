// The table itself and the window dressing: background, side frames, bars,
// countdown, wealth and shuffle pictures, the border skin, the icon and the
// dialog backgrounds.
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "paint.h"

namespace picturegen {

namespace {

// Gold edge colour shared by the table's felt border, the console edge, the room bar, the clock
// plate, the skin's inner lines and the dialog paper outline.
const QColor kGoldLine(214, 170, 80);

// Default cloth for TableScene; the blue table passes its own colour instead.
QColor Felt() { return QColor(34, 128, 70); }

// The table on a 1024 x 768 design: a dark room, a felt table with a wooden
// rim and a console strip along the bottom.
void TableScene(QPainter& p, QColor cloth = Felt()) {
  // Every coordinate below assumes this 1024 x 768 design, so the reduced layout scales the
  // painter rather than passing other sizes in.
  const double w = 1024, h = 768;
  p.setRenderHint(QPainter::Antialiasing);
  // Room.
  QRadialGradient room(QPointF(w / 2, h * 0.45), w * 0.75);
  room.setColorAt(0, QColor(70, 46, 34));
  room.setColorAt(1, QColor(22, 14, 10));
  p.fillRect(QRectF(0, 0, w, h), room);
  // A faint wallpaper pattern.
  p.setPen(QPen(QColor(255, 220, 170, 14), 1));
  // Each line runs at 45 degrees, from (x, 0) to (x + h, h). Starting x at -h lets lines that
  // begin left of the picture still cross its lower-left triangle, spaced 24 pixels apart.
  for (double x = -h; x < w; x += 24) p.drawLine(QPointF(x, 0), QPointF(x + h, h));

  // The rim covers x 18..1006 and y 82..708, and the felt is 24 pixels inside it. The console
  // drawn later at y 688 covers the rim's lowest 20 rows.
  QRectF rim(18, 82, w - 36, 626);
  QRectF felt = rim.adjusted(24, 24, -24, -24);
  // Taking 24 off the radius, the same amount as the felt inset, keeps the felt corners concentric
  // with the rim corners.
  double rimRadius = 170, feltRadius = rimRadius - 24;
  // Shadow of the table on the floor.
  p.setPen(Qt::NoPen);
  // Six layers at alpha 18 stack, so the shadow darkens where they overlap. The largest, i = 6,
  // spans (-12, 0, +12, +18) around the rim, and the smallest, i = 1, spans (-2, +5, +2, +8), all
  // shifted downward.
  for (int i = 6; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawRoundedRect(rim.adjusted(-i * 2, -i + 6, i * 2, i * 2 + 6), rimRadius + i * 2,
                      rimRadius + i * 2);
  }
  // Wooden rim: a warm gradient with grain lines and a bevel.
  QLinearGradient wood(rim.topLeft(), rim.bottomLeft());
  wood.setColorAt(0, QColor(150, 84, 40));
  wood.setColorAt(0.5, QColor(118, 60, 26));
  wood.setColorAt(1, QColor(86, 42, 18));
  p.setBrush(wood);
  p.setPen(QPen(QColor(50, 24, 8), 2));
  p.drawRoundedRect(rim, rimRadius, rimRadius);
  // The clip set below is dropped again by the matching restore, so the bevel and felt drawing are
  // not clipped.
  p.save();
  QPainterPath rimRing;
  rimRing.addRoundedRect(rim, rimRadius, rimRadius);
  QPainterPath feltPath;
  feltPath.addRoundedRect(felt, feltRadius, feltRadius);
  // Clipping to the band between the rim outline and the felt outline confines the grain rings to
  // the wood.
  p.setClipPath(rimRing.subtracted(feltPath));
  // Fixed seed for the grain draws, separate from the speckle's seed.
  Rng grain(7);
  // Each of the 46 rings takes its inset, alpha, width, dash lengths and offset from successive
  // grain draws, so changing the order of these calls changes the pattern.
  for (int i = 0; i < 46; ++i) {
    double inset = grain.Range(2, 22);
    QRectF ring = rim.adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(QColor(60, 28, 8, int(grain.Range(20, 60))), grain.Range(0.6, 1.6)));
    p.setBrush(Qt::NoBrush);
    double start = grain.Range(0, 360), span = grain.Range(30, 160);
    QPainterPath arc;
    // Reducing the corner radius by the same inset keeps each grain ring concentric with the rim.
    arc.addRoundedRect(ring, rimRadius - inset, rimRadius - inset);
    // Short stretches of grain: dash the ring.
    QPen pen = p.pen();
    // Qt measures dash lengths in units of the pen width. Each ring gets a dash of span / 4 and
    // its own gap.
    pen.setDashPattern({span / 4, grain.Range(20, 80)});
    // The per-ring offset moves where the dashes fall, so the stretches of grain on different
    // rings do not line up.
    pen.setDashOffset(start);
    p.setPen(pen);
    p.drawPath(arc);
  }
  p.restore();
  // Bevel highlights of the rim.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 200, 140, 70), 2));
  // Three outlines follow: a light one 3 pixels inside the rim, a dark one 2 pixels outside the
  // felt and a gold one 5 pixels outside the felt, each with its radius adjusted by the same
  // amount.
  p.drawRoundedRect(rim.adjusted(3, 3, -3, -3), rimRadius - 3, rimRadius - 3);
  p.setPen(QPen(QColor(30, 12, 4, 160), 3));
  p.drawRoundedRect(felt.adjusted(-2, -2, 2, 2), feltRadius + 2, feltRadius + 2);
  p.setPen(QPen(kGoldLine, 1.5));
  p.drawRoundedRect(felt.adjusted(-5, -5, 5, 5), feltRadius + 5, feltRadius + 5);

  // Felt with a light pool in the middle.
  QRadialGradient light(felt.center() + QPointF(0, -30), felt.width() * 0.62);
  light.setColorAt(0, Lighter(cloth, 0.18));
  light.setColorAt(0.6, cloth);
  light.setColorAt(1, Darker(cloth, 0.45));
  p.setPen(Qt::NoPen);
  p.setBrush(light);
  p.drawRoundedRect(felt, feltRadius, feltRadius);
  // Inner ornament line and the centre emblem, both faint.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 200, 40), 2));
  p.drawRoundedRect(felt.adjusted(40, 40, -40, -40), feltRadius - 40, feltRadius - 40);
  QPointF c = felt.center() + QPointF(0, -10);
  p.setPen(QPen(QColor(255, 255, 200, 30), 2));
  // A 240 x 144 ellipse around the emblem centre, 10 pixels above the felt centre.
  p.drawEllipse(c, 120, 72);
  const Suit suits[4] = {kSpades, kHearts, kClubs, kDiamonds};
  for (int i = 0; i < 4; ++i) {
    p.save();
    // The offsets (i - 1.5) x 56 give -84, -28, 28 and 84, which spaces the four suits evenly on
    // both sides of the centre.
    p.translate(c + QPointF((i - 1.5) * 56, 0));
    // SuitPath is drawn under a 34x scale, and save/restore undoes the transform for each suit.
    p.scale(34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 210, 26));
    p.drawPath(SuitPath(suits[i]));
    p.restore();
  }
}

// Fine felt texture: a deterministic speckle, kept weak so the picture stays
// small once compressed.
void FeltSpeckle(QImage& img, double scale) {
  Rng rng(20240611);
  // This repeats TableScene's felt rectangle by hand: rim (18, 82, 988, 626) inset 24 gives (42,
  // 106, 940, 578). It must change whenever TableScene's rim or inset changes.
  QRectF felt = QRectF(18 + 24, 82 + 24, 1024 - 36 - 48, 626 - 48);
  // For the reduced layout at scale 1 the factor is 0.78125. The left edge becomes int(32.8) = 32,
  // the top int(82.8) = 82 and the width int(734.4) = 734.
  QRect area(int(felt.left() * scale), int(felt.top() * scale), int(felt.width() * scale),
             int(felt.height() * scale));
  // QRect's bottom() and right() are the last pixel inside the rectangle, so both loops include
  // their end values.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Reading rows as QRgb requires the image to use 32 bits per pixel.
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      uint32_t r = rng.Next();
      // The low three bits are all zero once in eight draws. Every pixel still consumes one draw,
      // so the pattern does not depend on which pixels are skipped.
      if ((r & 7) != 0) continue;  // one pixel in eight
      QRgb px = line[x];
      int g = qGreen(px);
      // Only where the felt shows (green dominant).
      if (g < qRed(px) + 30 || g < qBlue(px) + 10) continue;
      // Bit 8 of the same draw picks lighter or darker. Green moves by 6, and red and blue move by
      // d / 2, which is 3.
      int d = (r >> 8) & 1 ? 6 : -6;
      // Clamping keeps each channel within 0..255, and alpha is carried over unchanged.
      line[x] = qRgba(std::clamp(qRed(px) + d / 2, 0, 255), std::clamp(g + d, 0, 255),
                      std::clamp(qBlue(px) + d / 2, 0, 255), qAlpha(px));
    }
  }
}

// The console is drawn at the origin. Callers translate it to y 688 on the table, and its alpha of
// 235 to 250 lets the table show through faintly.
void Console(QPainter& p, double w, double h) {
  // The bottom strip: dark lacquer with a gold edge.
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(66, 40, 26, 235));
  g.setColorAt(0.15, QColor(44, 26, 16, 240));
  g.setColorAt(1, QColor(20, 12, 8, 250));
  p.fillRect(QRectF(0, 0, w, h), g);
  p.setPen(QPen(kGoldLine, 2));
  // A gold line on row 1 with a dark line two rows below it forms the strip's edge.
  p.drawLine(QPointF(0, 1), QPointF(w, 1));
  p.setPen(QPen(QColor(0, 0, 0, 120), 1));
  p.drawLine(QPointF(0, 3), QPointF(w, 3));
}

void SideFrame(QPainter& p, bool right) {
  const double w = 85, h = 86;
  p.setRenderHint(QPainter::Antialiasing);
  QRectF r(1, 1, w - 2, h - 2);
  // The left frame's gradient runs diagonally to the bottom-right corner. The right frame's runs
  // straight down, so the two frames do not mirror each other.
  QLinearGradient g(r.topLeft(), right ? r.bottomLeft() : r.bottomRight());
  g.setColorAt(0, QColor(236, 194, 100));
  g.setColorAt(0.5, QColor(170, 110, 40));
  g.setColorAt(1, QColor(110, 64, 20));
  p.setPen(QPen(QColor(60, 30, 8), 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r, 9, 9);
  // The avatar well, at (8, 13) and 70 x 62.
  QRectF well(8, 13, 70, 62);
  p.setPen(QPen(QColor(60, 30, 8), 1));
  p.setBrush(QColor(24, 40, 30));
  // The well's outline is drawn 2 pixels larger than the 70 x 62 area on every side.
  p.drawRoundedRect(well.adjusted(-2, -2, 2, 2), 5, 5);
  // Small studs in the corners.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 236, 170));
  // Each stud sits 5 pixels in from a corner of the 85 x 86 frame.
  for (QPointF s : {QPointF(5, 5), QPointF(w - 5, 5), QPointF(5, h - 5), QPointF(w - 5, h - 5)}) {
    p.drawEllipse(s, 1.8, 1.8);
  }
}

void TopBar(QPainter& p, double w, double h) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(16, 10, 6, 220));
  // Alpha drops from 220 to 120 by 80% of the height and reaches 0 at the bottom, so the bar fades
  // into the table.
  g.setColorAt(0.8, QColor(16, 10, 6, 120));
  g.setColorAt(1, QColor(16, 10, 6, 0));
  p.fillRect(QRectF(0, 0, w, h), g);
  p.setPen(QPen(QColor(214, 170, 80, 120), 1));
  // Placing the 1-pixel line at y 0.5 centres it on row 0.
  p.drawLine(QPointF(0, 0.5), QPointF(w, 0.5));
}

void RoomBar(QPainter& p) {
  const double w = 394, h = 39;
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(90, 58, 36, 230));
  g.setColorAt(1, QColor(40, 24, 14, 230));
  p.setPen(QPen(kGoldLine, 1.2));
  p.setBrush(g);
  // The 0.6 inset is half the 1.2 pen width, which keeps the stroke inside the 394 x 39 picture.
  p.drawRoundedRect(QRectF(0.6, 0.6, w - 1.2, h - 1.2), 8, 8);
  // The left end holds the phrase and bank buttons; the room name follows.
  p.setPen(QPen(QColor(214, 170, 80, 160), 1));
  p.drawLine(QPointF(122, 6), QPointF(122, h - 6));
}

void CountdownClock(QPainter& p) {
  const double w = 81, h = 38;
  p.setRenderHint(QPainter::Antialiasing);
  // Number plate on the right (the number label sits at x 48).
  QRectF plate(38, 4, w - 39, h - 8);
  QLinearGradient pg(plate.topLeft(), plate.bottomLeft());
  pg.setColorAt(0, QColor(40, 40, 48, 230));
  pg.setColorAt(1, QColor(10, 10, 14, 230));
  p.setPen(QPen(kGoldLine, 1.2));
  p.setBrush(pg);
  p.drawRoundedRect(plate, 8, 8);
  // Alarm clock.
  QPointF c(20, 21);
  p.setPen(QPen(QColor(120, 20, 20), 1));
  p.setBrush(QColor(220, 50, 40));
  p.drawEllipse(QPointF(9, 7), 5, 5);
  p.drawEllipse(QPointF(31, 7), 5, 5);
  p.setPen(QPen(QColor(80, 10, 10), 1.4));
  p.drawLine(QPointF(11, 33), QPointF(8, 37));
  p.drawLine(QPointF(29, 33), QPointF(32, 37));
  QRadialGradient body(c - QPointF(4, 4), 20);
  body.setColorAt(0, QColor(255, 110, 90));
  body.setColorAt(1, QColor(180, 24, 20));
  p.setPen(QPen(QColor(100, 10, 10), 1));
  p.setBrush(body);
  p.drawEllipse(c, 15, 15);
  p.setPen(QPen(QColor(120, 120, 120), 0.8));
  p.setBrush(QColor(255, 253, 244));
  p.drawEllipse(c, 11.5, 11.5);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  for (int i = 0; i < 12; ++i) {
    // Ticks every 30 degrees. When i % 3 is 0 the tick starts at 8.5 instead of 9.5, so the four
    // quarter marks are longer.
    double a = i * M_PI / 6;
    QPointF d(std::cos(a), std::sin(a));
    p.drawLine(c + d * (i % 3 ? 9.5 : 8.5), c + d * 10.8);
  }
  p.setPen(QPen(QColor(30, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap));
  // One hand points straight up, 7.5 long, and the other points toward (5, 2).
  p.drawLine(c, c + QPointF(0, -7.5));
  p.drawLine(c, c + QPointF(5, 2));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 30, 30));
  p.drawEllipse(c, 1.6, 1.6);
}

void Coin(QPainter& p, QPointF c, double rx, double ry) {
  p.setPen(QPen(QColor(130, 80, 10), 0.9));
  p.setBrush(QColor(200, 140, 30));
  // A darker ellipse 2 pixels lower shows below the face and gives the coin its edge.
  p.drawEllipse(c + QPointF(0, 2), rx, ry);
  QRadialGradient g(c - QPointF(rx * 0.3, ry * 0.4), rx * 1.3);
  g.setColorAt(0, QColor(255, 244, 170));
  g.setColorAt(1, QColor(226, 166, 40));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
}

void WealthPicture(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // A pile of coins with one standing coin marked "财".
  for (int i = 0; i < 4; ++i) Coin(p, QPointF(16, 34 - i * 4), 12, 4.5);
  for (int i = 0; i < 3; ++i) Coin(p, QPointF(34, 34 - i * 4), 11, 4.2);
  QPointF c(28, 15);
  p.setPen(QPen(QColor(130, 80, 10), 1));
  QRadialGradient g(c - QPointF(4, 4), 16);
  g.setColorAt(0, QColor(255, 246, 180));
  g.setColorAt(1, QColor(220, 150, 30));
  p.setBrush(g);
  p.drawEllipse(c, 12, 12);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(170, 110, 20), 0.8));
  p.drawEllipse(c, 9.5, 9.5);
  TextStyle st;
  st.fill = QColor(170, 30, 20);
  // The 24 x 24 text box is centred on the standing coin.
  DrawText(p, QRectF(c.x() - 12, c.y() - 12, 24, 24), "财", CjkFont(13, true), st);
  // Sparkles.
  p.setPen(QPen(QColor(255, 250, 210), 1.2));
  for (QPointF s : {QPointF(47, 8), QPointF(8, 12)}) {
    p.drawLine(s + QPointF(-3, 0), s + QPointF(3, 0));
    p.drawLine(s + QPointF(0, -3), s + QPointF(0, 3));
  }
}

void ShufflePicture(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  QPointF c(20, 20);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.setBrush(QColor(40, 110, 190));
  p.drawEllipse(c, 19, 19);
  // Two arrows chasing each other round a circle.
  QPen arrow(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap);
  p.setPen(arrow);
  p.setBrush(Qt::NoBrush);
  QRectF ring(c.x() - 11, c.y() - 11, 22, 22);
  // Qt measures arc angles in sixteenths of a degree, counter-clockwise from 3 o'clock. These arcs
  // run from 20 to 150 degrees and from 200 to 330 degrees.
  p.drawArc(ring, 20 * 16, 130 * 16);
  p.drawArc(ring, 200 * 16, 130 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int k = 0; k < 2; ++k) {
    // The heads sit at 150 and 330 degrees, where the arcs end.
    double a = (150 + k * 180) * M_PI / 180;
    // Screen y grows downward, so sin is negated to match drawArc's counter-clockwise angles.
    QPointF tip = c + QPointF(11 * std::cos(a), -11 * std::sin(a));
    QPointF dir(-std::sin(a), -std::cos(a));  // along the turning direction
    // Outward from the centre. The head's base spans 5 pixels on each side of the arc, and its
    // point lies 5.5 pixels ahead along the turning direction.
    QPointF side(std::cos(a), -std::sin(a));
    QPainterPath head;
    head.moveTo(tip + dir * 5.5);
    head.lineTo(tip + side * 5);
    head.lineTo(tip - side * 5);
    head.closeSubpath();
    p.drawPath(head);
  }
}

void Skin(QPainter& p) {
  // Nine-slice border: title strip rows 0..19, side edges 8 pixels, bottom
  // edge 8 pixels; the middle column 8..15 is stretched along the top.
  const double w = 46, h = 220;
  QLinearGradient title(0, 0, 0, 20);
  title.setColorAt(0, QColor(110, 66, 36));
  title.setColorAt(0.5, QColor(78, 44, 22));
  title.setColorAt(1, QColor(52, 28, 14));
  p.fillRect(QRectF(0, 0, w, 20), title);
  p.fillRect(QRectF(0, 0, w, 1), QColor(200, 150, 100));
  p.fillRect(QRectF(0, 19, w, 1), kGoldLine);
  QLinearGradient side(0, 0, 8, 0);
  side.setColorAt(0, QColor(96, 56, 28));
  side.setColorAt(1, QColor(52, 28, 14));
  // The left and right edge gradients are mirrored so both run from lighter at the outer edge to
  // darker at the inner edge.
  p.fillRect(QRectF(0, 20, 8, h - 20), side);
  QLinearGradient sideR(w - 8, 0, w, 0);
  sideR.setColorAt(0, QColor(52, 28, 14));
  sideR.setColorAt(1, QColor(96, 56, 28));
  p.fillRect(QRectF(w - 8, 20, 8, h - 20), sideR);
  QLinearGradient bottom(0, h - 8, 0, h);
  bottom.setColorAt(0, QColor(52, 28, 14));
  bottom.setColorAt(1, QColor(96, 56, 28));
  p.fillRect(QRectF(8, h - 8, w - 16, 8), bottom);
  // The bottom corners are flat squares. Only the strip between them carries the gradient.
  p.fillRect(QRectF(0, h - 8, 8, 8), QColor(74, 42, 20));
  p.fillRect(QRectF(w - 8, h - 8, 8, 8), QColor(74, 42, 20));
  // Gold lines run at x 7 and x 38, which is w - 8, just inside the side edges. The bottom gold
  // line runs on row h - 8, from x 7 to 39.
  p.fillRect(QRectF(7, 20, 1, h - 28), kGoldLine);
  p.fillRect(QRectF(w - 8, 20, 1, h - 28), kGoldLine);
  p.fillRect(QRectF(7, h - 8, w - 14, 1), kGoldLine);
  // The inside is never painted; leave it clear.
}

void Icon(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 10, 20), 0.8));
  p.setBrush(QColor(196, 30, 44));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  p.save();
  // The spade is placed near the middle of the 16 x 16 icon and drawn under an 11x scale.
  p.translate(8, 8.3);
  p.scale(11, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(SuitPath(kSpades));
  p.restore();
}

// A dialog background: parchment with a wooden frame and a title band.
void DialogBackground(QPainter& p, double w, double h, QColor band) {
  p.setRenderHint(QPainter::Antialiasing);
  QRectF r(0.5, 0.5, w - 1, h - 1);
  QLinearGradient frame(r.topLeft(), r.bottomRight());
  frame.setColorAt(0, QColor(150, 90, 44));
  frame.setColorAt(1, QColor(80, 44, 18));
  p.setPen(QPen(QColor(40, 20, 6), 1));
  p.setBrush(frame);
  p.drawRoundedRect(r, 10, 10);
  // The paper is inset 6 pixels on three sides and 30 at the top. This leaves room for the
  // 22-pixel title band, which starts at y 5.
  QRectF inner = r.adjusted(6, 30, -6, -6);
  QLinearGradient paper(inner.topLeft(), inner.bottomLeft());
  paper.setColorAt(0, QColor(252, 246, 228));
  paper.setColorAt(1, QColor(236, 224, 196));
  p.setPen(QPen(kGoldLine, 1.2));
  p.setBrush(paper);
  p.drawRoundedRect(inner, 6, 6);
  QRectF bandRect(6, 5, w - 12, 22);
  QLinearGradient bg(bandRect.topLeft(), bandRect.bottomLeft());
  bg.setColorAt(0, Lighter(band, 0.2));
  bg.setColorAt(1, Darker(band, 0.2));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(bandRect, 6, 6);
  // Corner flourishes on the paper.
  p.setPen(QPen(QColor(200, 160, 90, 160), 1));
  p.setBrush(Qt::NoBrush);
  for (int k = 0; k < 4; ++k) {
    // k % 2 picks the right side and k / 2 picks the bottom. sx and sy then point inward, so k = 3
    // draws from (x, y - 14) to (x - 14, y) in the bottom-right corner.
    double x = k % 2 ? inner.right() - 4 : inner.left() + 4;
    double y = k / 2 ? inner.bottom() - 4 : inner.top() + 4;
    double sx = k % 2 ? -1 : 1, sy = k / 2 ? -1 : 1;
    QPainterPath f;
    f.moveTo(x, y + sy * 14);
    // The control point is the corner itself, so the curve bends toward the corner.
    f.quadTo(x, y, x + sx * 14, y);
    p.drawPath(f);
  }
}

void SpeechBubble(QPainter& p, bool tailRight) {
  const double w = 180, h = 90;
  p.setRenderHint(QPainter::Antialiasing);
  // The body leaves the lowest 20 pixels for the tail, and its bottom is at y 70.
  QRectF body(2, 2, w - 4, h - 22);
  QPainterPath b;
  b.addRoundedRect(body, 18, 18);
  QPainterPath tail;
  double x = tailRight ? w - 40 : 40;
  double dir = tailRight ? 1 : -1;
  // The tail's base starts 4 pixels above the body's bottom so it overlaps the body. Its tip lies
  // 24 pixels to the chosen side at y 88.
  tail.moveTo(x - 10, body.bottom() - 4);
  tail.lineTo(x + dir * 24, h - 2);
  tail.lineTo(x + 10, body.bottom() - 4);
  tail.closeSubpath();
  // Uniting the tail with the body gives one outline, so no stroke crosses the tail's base.
  b = b.united(tail);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(236, 244, 255));
  p.setPen(QPen(QColor(80, 110, 160), 2));
  p.setBrush(g);
  p.drawPath(b);
}

}  // namespace

void AddScenery(std::vector<Picture>& out) {
  // Each entry gives a number, a pixel size, a description and a drawing function. FinishPicture
  // matches entries by the same number.
  out.push_back({410, 1024, 768, "table background, full layout", [](QPainter& p) {
                   TableScene(p);
                   // 688 is 768 - 80, which puts the 80-pixel console on the bottom rows.
                   p.translate(0, 688);
                   Console(p, 1024, 80);
                 }});
  out.push_back({411, 800, 600, "table background, reduced layout", [](QPainter& p) {
                   // 800 / 1024 and 600 / 768 are both 0.78125, so the design shrinks evenly.
                   // FinishPicture uses the same factor for the speckle.
                   p.scale(800.0 / 1024, 600.0 / 768);
                   TableScene(p);
                   p.translate(0, 688);
                   Console(p, 1024, 80);
                 }});
  out.push_back({412, 85, 86, "side frame of the left seat (ImageML)",
                 [](QPainter& p) { SideFrame(p, false); }});
  out.push_back({413, 85, 86, "side frame of the right seat (ImageMR)",
                 [](QPainter& p) { SideFrame(p, true); }});
  // The sound settings window's background switch swaps the full layout's
  // table between 410 and this one.
  out.push_back({414, 1024, 768, "table background, full layout, blue cloth", [](QPainter& p) {
                   // The blue cloth gets no speckle, because FinishPicture handles only 410 and
                   // 411, and the speckle's green test would skip blue felt anyway.
                   TableScene(p, QColor(30, 86, 136));
                   p.translate(0, 688);
                   Console(p, 1024, 80);
                 }});
  out.push_back({420, 1024, 80, "bottom bar (imgDilan)", [](QPainter& p) { Console(p, 1024, 80); }});
  out.push_back({421, 1024, 96, "top bar (imgDinglan)", [](QPainter& p) { TopBar(p, 1024, 96); }});
  out.push_back({422, 394, 39, "room bar (imgLocation)", [](QPainter& p) { RoomBar(p); }});
  out.push_back({430, 81, 38, "countdown clock (Time_Img)", [](QPainter& p) { CountdownClock(p); }});
  out.push_back({431, 56, 40, "wealth multiplier (Imgwealth)", [](QPainter& p) { WealthPicture(p); }});
  out.push_back({432, 40, 40, "random seat change (ImgShuffle)", [](QPainter& p) { ShufflePicture(p); }});
  out.push_back({440, 46, 220, "window border skin (Skin)", [](QPainter& p) { Skin(p); }});
  out.push_back({441, 16, 16, "window icon (ImgIcon)", [](QPainter& p) { Icon(p); }});
  out.push_back({450, 320, 200, "dialog background: leave, removal, reconnect",
                 [](QPainter& p) { DialogBackground(p, 320, 200, QColor(150, 40, 48)); }});
  out.push_back({451, 230, 310, "dialog background: sound settings",
                 [](QPainter& p) { DialogBackground(p, 230, 310, QColor(40, 96, 160)); }});
  out.push_back({452, 240, 110, "dialog background: illegal-play notice",
                 [](QPainter& p) { DialogBackground(p, 240, 110, QColor(200, 90, 20)); }});
  out.push_back({453, 580, 420, "dialog background: score board",
                 [](QPainter& p) { DialogBackground(p, 580, 420, QColor(36, 120, 76)); }});
  out.push_back({454, 420, 360, "dialog background: hero list",
                 [](QPainter& p) { DialogBackground(p, 420, 360, QColor(170, 120, 20)); }});
  out.push_back({455, 180, 90, "speech bubble, tail to the lower left",
                 [](QPainter& p) { SpeechBubble(p, false); }});
  out.push_back({456, 180, 90, "speech bubble, tail to the lower right",
                 [](QPainter& p) { SpeechBubble(p, true); }});
}

// The felt speckle is applied to the finished image, outside the painter.
void FinishPicture(int number, QImage& img, int scale) {
  // The speckle area is scaled by both the picture scale and the layout factor. For example, 410
  // at scale 2 puts the area's left edge at 84.
  if (number == 410) FeltSpeckle(img, 1.0 * scale);
  if (number == 411) FeltSpeckle(img, 800.0 / 1024 * scale);
}

}  // namespace picturegen
