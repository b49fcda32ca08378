// Card faces (large and small sets), the two jokers, the card back, the
// few-cards stacks and the wild-card frame.
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "paint.h"

namespace picturegen {

namespace {

// Face design size; the small set is the same design scaled down.
constexpr double kW = 92, kH = 122;

// Ace and two are ranks 14 and 15, above the king; every other rank prints as its number.
QString RankLabel(int rank) {
  switch (rank) {
    case 11: return "J";
    case 12: return "Q";
    case 13: return "K";
    case 14: return "A";
    case 15: return "2";
    default: return QString::number(rank);
  }
}

// A faint diagonal gradient runs from white to cream, and the half-pixel inset keeps the one-pixel
// border crisp.
void CardBlank(QPainter& p, double w, double h) {
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(255, 255, 253));
  g.setColorAt(1, QColor(244, 241, 230));
  p.setPen(QPen(QColor(120, 118, 110), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
}

// Rank and suit in the top-left corner, and the same turned round at the
// bottom right. `scale` enlarges the index for the small set, where the
// overlapped hand shows little more than the corner.
void CornerIndex(QPainter& p, int rank, Suit s, double scale) {
  QColor c = SuitColor(s);
  QString label = RankLabel(rank);
  // The second pass turns the painter half a turn about the face's far corner, so the same
  // top-left drawing lands upside down at the bottom right. kW and kH serve for the small set too,
  // because its painter has already been scaled to the design size.
  for (int turn = 0; turn < 2; ++turn) {
    p.save();
    if (turn == 1) {
      p.translate(kW, kH);
      p.rotate(180);
    }
    double size = 17 * scale;
    QFont f = CjkFont(size, true);
    // Tightens the two digits of "10" so they fit the index box, which is 18 pixels wide at scale
    // 1.
    if (label == "10") f.setLetterSpacing(QFont::AbsoluteSpacing, -1.5 * scale);
    QRectF box(1.5, 2.5, 18 * scale, size + 2);
    TextStyle st;
    st.fill = c;
    DrawText(p, box, label, f, st);
    // The suit goes under the text box. At scale 1 the box is (1.5, 2.5, 18, 19), so the suit is
    // centred at (10.5, 29) with size 12. At scale 1.12 the centre is about (11.6, 31.9) and the
    // size 13.4.
    DrawSuit(p, s, QPointF(1.5 + 9 * scale, box.bottom() + 7.5 * scale), 12 * scale);
    p.restore();
  }
}

// Pip positions of the number cards: columns 0..2 (left, centre, right) and
// a row fraction from the top of the pip field to its bottom.
struct Pip {
  // An index into the three column positions of NumberPips; row 0 is the top of the pip field and
  // row 1 its bottom.
  int col;
  double row;
};

std::vector<Pip> PipLayout(int count) {
  std::vector<Pip> pips;
  // Adds a left and a right pip on the same row.
  auto both = [&](double row) {
    pips.push_back({0, row});
    pips.push_back({2, row});
  };
  // Counts outside 2 to 10 fall through and give an empty list; the caller handles the ace
  // separately and draws the two as count 2. Example: 7 gives six side pips at rows 0, 0.5 and 1,
  // plus a centre pip at 0.25.
  switch (count) {
    case 2: pips = {{1, 0}, {1, 1}}; break;
    case 3: pips = {{1, 0}, {1, 0.5}, {1, 1}}; break;
    case 4: both(0); both(1); break;
    case 5: both(0); both(1); pips.push_back({1, 0.5}); break;
    case 6: both(0); both(0.5); both(1); break;
    case 7: both(0); both(0.5); both(1); pips.push_back({1, 0.25}); break;
    case 8:
      both(0); both(0.5); both(1);
      pips.push_back({1, 0.25});
      pips.push_back({1, 0.75});
      break;
    case 9:
      both(0); both(1.0 / 3); both(2.0 / 3); both(1);
      pips.push_back({1, 0.5});
      break;
    case 10:
      both(0); both(1.0 / 3); both(2.0 / 3); both(1);
      pips.push_back({1, 1.0 / 6});
      pips.push_back({1, 5.0 / 6});
      break;
  }
  return pips;
}

// The small set draws its pips a little closer together, to leave room for
// its larger corner index.
void NumberPips(QPainter& p, int count, Suit s, bool small) {
  const double spread = small ? 13.5 : 15;
  // Columns are centred on 46, half the face width. The small set narrows them from 31 and 61 to
  // 32.5 and 59.5.
  const double cols[3] = {46 - spread, 46, 46 + spread};
  const double top = 22, bottom = 100;
  for (const Pip& pip : PipLayout(count)) {
    // The field runs from y 22 to 100, so row 0.5 lands at 61 and row 1/3 at 48.
    double y = top + (bottom - top) * pip.row;
    // The last argument is true only for pips strictly below the middle, so a pip at row 0.5
    // counts with the upper ones.
    DrawSuit(p, s, QPointF(cols[pip.col], y), small ? 16 : 17, pip.row > 0.5);
  }
}

void AcePip(QPainter& p, Suit s) {
  QPointF c(kW / 2, kH / 2);
  // Only the spade ace gets the glow of radius 34, the ring at 29 and 16 ticks every 22.5 degrees
  // from radius 29 to 33.
  if (s == kSpades) {
    // The ace of spades carries the deck's ornament.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(c, 34);
    g.setColorAt(0, QColor(255, 236, 170, 200));
    g.setColorAt(1, QColor(255, 236, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 34, 34);
    p.setPen(QPen(QColor(190, 150, 60), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 29, 29);
    for (int i = 0; i < 16; ++i) {
      double a = i * M_PI / 8;
      QPointF d(std::cos(a), std::sin(a));
      p.drawLine(c + d * 29, c + d * 33);
    }
    p.restore();
    DrawSuit(p, s, c, 44);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(212, 170, 60), 1.2));
    p.setBrush(Qt::NoBrush);
    // The path is drawn in units scaled by 30, so the pen width of 0.04 comes out as 1.2 pixels,
    // matching the ring.
    p.translate(c);
    p.scale(30, 30);
    p.setPen(QPen(QColor(212, 170, 60), 0.04));
    p.drawPath(SuitPath(s));
    p.restore();
  } else {
    DrawSuit(p, s, c, 40);
  }
}

// Palettes of the court figures: robe, trim, second robe colour.
struct CourtColors {
  // The hair colour depends only on the rank, unlike the others, which follow the suit.
  QColor robe, trim, second, hair;
};

// Red suits get a crimson robe with a navy second colour, and black suits the reverse. Clubs then
// switch the second colour to green and diamonds to teal. The trim is always gold.
CourtColors CourtPalette(int rank, Suit s) {
  bool red = s == kDiamonds || s == kHearts;
  QColor crimson(190, 30, 40), navy(34, 56, 140), gold(232, 184, 48), green(40, 120, 70);
  CourtColors c;
  c.robe = red ? crimson : navy;
  c.second = red ? navy : crimson;
  if (s == kClubs) c.second = green;
  if (s == kDiamonds) c.second = QColor(30, 110, 120);
  c.trim = gold;
  // Rank 13 gets white hair, 12 gold, and every other rank brown.
  c.hair = rank == 13 ? QColor(236, 236, 230) : rank == 12 ? QColor(238, 196, 70)
                                                             : QColor(120, 70, 30);
  return c;
}

// One half of a court card: the figure from the head to the waist, in a
// panel half of size w x h with the head near the top.
void CourtHalf(QPainter& p, int rank, Suit s, double w, double h) {
  CourtColors c = CourtPalette(rank, s);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ink(30, 24, 20);
  QPen outline(ink, 0.8);
  // The figure sits 3 pixels right of the half's centre to leave room for what it holds at cx -
  // 17. In the large panel, 58 wide, cx is 32 and the held item stands at x 15.
  double cx = w / 2 + 3;
  // Robe: shoulders down to the dividing line.
  QPainterPath robe;
  // The robe runs down to h, the bottom of the half, so it meets the mirrored half at the dividing
  // line.
  robe.moveTo(cx - 19, h);
  robe.lineTo(cx - 19.5, 37);
  robe.quadTo(cx - 19, 30, cx - 9, 29);
  robe.lineTo(cx + 9, 29);
  robe.quadTo(cx + 19, 30, cx + 19.5, 37);
  robe.lineTo(cx + 19, h);
  robe.closeSubpath();
  p.setPen(outline);
  p.setBrush(c.robe);
  p.drawPath(robe);
  // A second-colour panel down the front with a gold trim.
  QPainterPath front;
  front.moveTo(cx - 6, 29);
  front.lineTo(cx + 6, 29);
  front.lineTo(cx + 9, h);
  front.lineTo(cx - 9, h);
  front.closeSubpath();
  p.setBrush(c.second);
  p.drawPath(front);
  p.setPen(QPen(c.trim, 1.6));
  p.drawLine(QPointF(cx - 6, 29.5), QPointF(cx - 9, h));
  p.drawLine(QPointF(cx + 6, 29.5), QPointF(cx + 9, h));
  // Buttons / jewels down the front.
  p.setPen(Qt::NoPen);
  p.setBrush(c.trim);
  // The jewels go every 5 pixels from y 34 while above h - 1. With the 48-pixel half height that
  // gives y 34, 39 and 44.
  for (double y = 34; y < h - 1; y += 5) p.drawEllipse(QPointF(cx, y), 1.2, 1.2);
  // Shoulder pattern: small gold chevrons.
  p.setPen(QPen(c.trim, 1));
  // Three short slanted strokes per shoulder, each 4 pixels lower and 1 pixel nearer the centre
  // than the one before.
  for (int i = 0; i < 3; ++i) {
    double y = 35 + i * 4;
    p.drawLine(QPointF(cx - 17 + i, y), QPointF(cx - 12 + i, y - 2));
    p.drawLine(QPointF(cx + 17 - i, y), QPointF(cx + 12 - i, y - 2));
  }
  // Collar.
  p.setPen(outline);
  p.setBrush(QColor(250, 246, 236));
  QPainterPath collar;
  collar.moveTo(cx - 10, 28);
  collar.quadTo(cx, 36, cx + 10, 28);
  collar.quadTo(cx, 31, cx - 10, 28);
  p.drawPath(collar);

  // What the figure holds, on its right side (the viewer's left).
  double hx = cx - 17;
  // The king holds a sword, the queen a flower, and every other rank (here the jack) a halberd.
  if (rank == 13) {
    // A sword, blade up.
    p.setPen(QPen(ink, 0.7));
    p.setBrush(QColor(220, 226, 235));
    p.drawRect(QRectF(hx - 1.3, 6, 2.6, 30));
    p.setBrush(c.trim);
    p.drawRect(QRectF(hx - 5, 35, 10, 2.4));
    p.drawRect(QRectF(hx - 1.2, 37, 2.4, 6));
  } else if (rank == 12) {
    // A flower on a stem.
    p.setPen(QPen(QColor(40, 110, 50), 1.2));
    p.drawLine(QPointF(hx, 40), QPointF(hx + 1, 20));
    p.setPen(Qt::NoPen);
    // The petals are pink on red suits and yellow on black ones.
    QColor petal = s == kHearts || s == kDiamonds ? QColor(235, 80, 120) : QColor(240, 200, 60);
    p.setBrush(petal);
    // Five petals 72 degrees apart, 3 pixels around (hx + 1, 18), just above the stem's top.
    for (int i = 0; i < 5; ++i) {
      double a = i * 2 * M_PI / 5;
      p.drawEllipse(QPointF(hx + 1 + 3 * std::cos(a), 18 + 3 * std::sin(a)), 2.4, 2.4);
    }
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPointF(hx + 1, 18), 1.6, 1.6);
  } else {
    // A halberd.
    p.setPen(QPen(QColor(110, 70, 30), 1.6));
    p.drawLine(QPointF(hx, 44), QPointF(hx, 5));
    p.setPen(QPen(ink, 0.7));
    p.setBrush(QColor(210, 214, 222));
    QPainterPath blade;
    blade.moveTo(hx, 3);
    blade.lineTo(hx + 2.5, 9);
    blade.lineTo(hx + 6, 11);
    blade.quadTo(hx + 5, 15, hx + 0.5, 14);
    blade.lineTo(hx - 2.5, 9);
    blade.closeSubpath();
    p.drawPath(blade);
  }

  // Hair behind the head (the queen's falls to the shoulders).
  p.setPen(outline);
  p.setBrush(c.hair);
  if (rank == 12) {
    QPainterPath hair;
    hair.moveTo(cx - 9, 12);
    hair.cubicTo(cx - 14, 20, cx - 13, 30, cx - 9, 33);
    hair.lineTo(cx + 9, 33);
    hair.cubicTo(cx + 13, 30, cx + 14, 20, cx + 9, 12);
    hair.closeSubpath();
    p.drawPath(hair);
  } else {
    p.drawEllipse(QPointF(cx, 17), 8.6, 9);
  }
  // Face.
  QColor skin(248, 214, 178);
  p.setBrush(skin);
  p.drawEllipse(QPointF(cx, 19), 7, 8.2);
  // Eyes, brows, nose, mouth.
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(cx - 2.7, 18), 0.9, 1.1);
  p.drawEllipse(QPointF(cx + 2.7, 18), 0.9, 1.1);
  p.setPen(QPen(ink, 0.6));
  p.drawLine(QPointF(cx - 4.2, 15.8), QPointF(cx - 1.5, 15.5));
  p.drawLine(QPointF(cx + 1.5, 15.5), QPointF(cx + 4.2, 15.8));
  p.drawLine(QPointF(cx, 18.5), QPointF(cx - 0.7, 21));
  p.setPen(QPen(QColor(190, 50, 50), 0.9));
  p.drawLine(QPointF(cx - 1.6, 23.3), QPointF(cx + 1.6, 23.3));
  // Cheeks.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 140, 130, 90));
  p.drawEllipse(QPointF(cx - 4.3, 21.2), 1.6, 1.1);
  p.drawEllipse(QPointF(cx + 4.3, 21.2), 1.6, 1.1);

  // The headwear splits by rank the same way: crown and beard for 13, tiara and earrings for 12, a
  // feathered cap otherwise.
  if (rank == 13) {
    // Beard and moustache.
    p.setPen(outline);
    p.setBrush(c.hair);
    QPainterPath beard;
    beard.moveTo(cx - 6.5, 21);
    beard.quadTo(cx - 6, 30, cx, 31.5);
    beard.quadTo(cx + 6, 30, cx + 6.5, 21);
    beard.quadTo(cx + 3, 25.5, cx, 24.5);
    beard.quadTo(cx - 3, 25.5, cx - 6.5, 21);
    p.drawPath(beard);
    // Crown with three points and jewels.
    QPainterPath crown;
    crown.moveTo(cx - 9, 12);
    crown.lineTo(cx - 10, 3);
    crown.lineTo(cx - 5, 8);
    crown.lineTo(cx, 1);
    crown.lineTo(cx + 5, 8);
    crown.lineTo(cx + 10, 3);
    crown.lineTo(cx + 9, 12);
    crown.closeSubpath();
    p.setBrush(c.trim);
    p.drawPath(crown);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 20, 40));
    p.drawEllipse(QPointF(cx, 9.5), 1.5, 1.5);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QPointF(cx - 5.5, 10), 1.1, 1.1);
    p.drawEllipse(QPointF(cx + 5.5, 10), 1.1, 1.1);
  } else if (rank == 12) {
    // Tiara.
    p.setPen(outline);
    p.setBrush(c.trim);
    QPainterPath tiara;
    tiara.moveTo(cx - 8, 12.5);
    tiara.quadTo(cx, 2, cx + 8, 12.5);
    tiara.quadTo(cx, 9, cx - 8, 12.5);
    p.drawPath(tiara);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 220));
    p.drawEllipse(QPointF(cx, 7), 1.6, 1.6);
    // Earrings.
    p.setBrush(c.trim);
    p.drawEllipse(QPointF(cx - 7.2, 22.5), 1, 1);
    p.drawEllipse(QPointF(cx + 7.2, 22.5), 1, 1);
  } else {
    // Cap with a feather.
    p.setPen(outline);
    p.setBrush(c.second);
    QPainterPath cap;
    cap.moveTo(cx - 9.5, 14);
    cap.cubicTo(cx - 9, 5, cx + 9, 4, cx + 10, 13);
    cap.quadTo(cx, 10.5, cx - 9.5, 14);
    p.drawPath(cap);
    p.setPen(QPen(c.trim, 1.4));
    p.drawLine(QPointF(cx - 9, 13), QPointF(cx + 9.5, 12.2));
    p.setPen(outline);
    p.setBrush(QColor(250, 250, 245));
    QPainterPath feather;
    feather.moveTo(cx + 6, 9);
    feather.cubicTo(cx + 12, 2, cx + 16, 2, cx + 18, 0);
    feather.cubicTo(cx + 16, 6, cx + 12, 9, cx + 6, 9);
    p.drawPath(feather);
  }
}

void CourtFace(QPainter& p, int rank, Suit s, bool small) {
  // The small panel is 6 pixels narrower and starts 3 pixels further right, leaving room for its
  // larger corner index.
  QRectF panel = small ? QRectF(20, 13, 52, 96) : QRectF(17, 13, 58, 96);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(253, 246, 222));
  p.drawRect(panel);
  // Clipping confines both figure halves and their suit signs to the panel rectangle.
  p.setClipRect(panel);
  // Each half gets the full panel width and half its height, which is 48 pixels.
  double hw = panel.width(), hh = panel.height() / 2;
  for (int half = 0; half < 2; ++half) {
    p.save();
    if (half == 0) {
      p.translate(panel.topLeft());
    } else {
      // The lower half is the same drawing turned half a turn about the panel's bottom-right
      // corner, so the two halves are point-symmetric.
      p.translate(panel.bottomRight());
      p.rotate(180);
    }
    CourtHalf(p, rank, s, hw, hh);
    // The suit beside the head, as on the classic court cards.
    DrawSuit(p, s, QPointF(hw - 9, 10), 11);
    p.restore();
  }
  // Clipping is switched off so the outer frame, 1.6 pixels outside the panel, is not cut away.
  p.setClipping(false);
  // Dividing line and frame.
  p.setPen(QPen(SuitColor(s), 0.8));
  p.drawLine(QPointF(panel.left(), panel.center().y()), QPointF(panel.right(), panel.center().y()));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(200, 160, 60), 1.4));
  p.drawRect(panel);
  p.setPen(QPen(SuitColor(s), 0.8));
  p.drawRect(panel.adjusted(-1.6, -1.6, 1.6, 1.6));
  p.restore();
}

void PaintFace(QPainter& p, int rank, Suit s, bool small) {
  CardBlank(p, kW, kH);
  // Ranks 11 to 13 get a court panel and 14 the ace pip. Rank 15, the two, gets two pips, and 3 to
  // 10 get as many pips as the rank.
  if (rank >= 11 && rank <= 13) {
    CourtFace(p, rank, s, small);
  } else if (rank == 14) {
    AcePip(p, s);
  } else {
    NumberPips(p, rank == 15 ? 2 : rank, s, small);
  }
  // The corner index is drawn last, so it lies over the pips and the court panel.
  CornerIndex(p, rank, s, small ? 1.12 : 1.0);
}

// The jester of the jokers. `big`: full colour; otherwise blue monochrome.
void Jester(QPainter& p, bool big) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The ink and the four fill colours a to d swap as a set between the two jokers.
  QColor ink = big ? QColor(40, 20, 20) : QColor(20, 40, 90);
  QColor a = big ? QColor(214, 30, 40) : QColor(40, 80, 170);
  QColor b = big ? QColor(250, 200, 40) : QColor(150, 180, 230);
  QColor c = big ? QColor(30, 110, 200) : QColor(70, 110, 190);
  QColor d = big ? QColor(40, 150, 70) : QColor(200, 215, 240);
  QPen outline(ink, 0.9);
  double cx = kW / 2 + 4;
  if (big) {
    // A sunburst behind the big joker.
    QRadialGradient g(QPointF(cx, 56), 40);
    g.setColorAt(0, QColor(255, 230, 120, 220));
    g.setColorAt(1, QColor(255, 230, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(cx, 56), 40, 40);
    p.setBrush(QColor(255, 200, 60, 90));
    // Twelve rays 30 degrees apart, each 0.14 radians wide, fanned out from the sunburst's centre
    // at (cx, 56).
    for (int i = 0; i < 12; ++i) {
      QPainterPath ray;
      double a0 = i * M_PI / 6, a1 = a0 + 0.14;
      ray.moveTo(cx, 56);
      ray.lineTo(cx + 40 * std::cos(a0), 56 + 40 * std::sin(a0));
      ray.lineTo(cx + 40 * std::cos(a1), 56 + 40 * std::sin(a1));
      ray.closeSubpath();
      p.drawPath(ray);
    }
  }
  // Body: a two-coloured tunic with a zigzag hem.
  QPainterPath body;
  body.moveTo(cx - 17, 98);
  body.lineTo(cx - 13, 66);
  body.quadTo(cx, 60, cx + 13, 66);
  body.lineTo(cx + 17, 98);
  // The hem zigzags from right to left: six teeth, each 34 / 6 pixels wide, whose points reach y
  // 104 between corners at 98.
  for (int i = 0; i < 6; ++i) {
    double x = cx + 17 - (i + 0.5) * 34.0 / 6;
    body.lineTo(x, 104);
    body.lineTo(cx + 17 - (i + 1) * 34.0 / 6, 98);
  }
  body.closeSubpath();
  p.setPen(outline);
  p.setBrush(a);
  p.drawPath(body);
  p.save();
  // Clipped to the tunic, the rectangle from cx rightward recolours the right half. The outline is
  // drawn again afterwards because this fill covered it.
  p.setClipPath(body);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(cx, 55, 20, 50));
  p.restore();
  p.setPen(outline);
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);
  // Ruff collar of alternating points.
  QPainterPath ruff;
  ruff.moveTo(cx - 15, 64);
  // Nine points from cx - 15 to cx + 15, 3.75 pixels apart, the even ones at y 62 and the odd ones
  // at 70.
  for (int i = 0; i <= 8; ++i) {
    double x = cx - 15 + i * 30.0 / 8;
    ruff.lineTo(x, i % 2 ? 70 : 62);
  }
  ruff.lineTo(cx + 15, 64);
  ruff.quadTo(cx, 58, cx - 15, 64);
  p.setBrush(b);
  p.drawPath(ruff);
  // Pom-pom buttons.
  p.setBrush(b);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(cx, 76 + i * 8), 2, 2);
  // Face.
  p.setBrush(big ? QColor(250, 220, 190) : QColor(235, 240, 250));
  p.drawEllipse(QPointF(cx, 50), 10, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(cx - 3.6, 48), 1.3, 1.6);
  p.drawEllipse(QPointF(cx + 3.6, 48), 1.3, 1.6);
  p.setBrush(big ? QColor(220, 40, 40) : c);
  p.drawEllipse(QPointF(cx, 51.5), 2, 2);  // round nose
  p.setPen(QPen(ink, 1));
  p.setBrush(Qt::NoBrush);
  // Qt arc angles are in sixteenths of a degree. The grin starts at 200 degrees and spans 140, the
  // lower part of the ellipse.
  p.drawArc(QRectF(cx - 5, 50, 10, 7), 200 * 16, 140 * 16);  // grin
  if (big) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 120, 120, 120));
    p.drawEllipse(QPointF(cx - 6, 53), 2.2, 1.4);
    p.drawEllipse(QPointF(cx + 6, 53), 2.2, 1.4);
  }
  // Three-pointed hat with bells.
  QPainterPath hat;
  hat.moveTo(cx - 11, 44);
  hat.cubicTo(cx - 16, 34, cx - 24, 30, cx - 27, 38);
  hat.cubicTo(cx - 18, 30, cx - 8, 28, cx - 4, 22);
  hat.cubicTo(cx - 2, 14, cx + 1, 10, cx + 2, 12);
  hat.cubicTo(cx + 4, 22, cx + 10, 28, cx + 26, 32);
  hat.cubicTo(cx + 22, 28, cx + 14, 34, cx + 11, 44);
  hat.quadTo(cx, 38, cx - 11, 44);
  p.setPen(outline);
  p.setBrush(a);
  p.drawPath(hat);
  p.save();
  // Same clipping step as the tunic: the left part of the hat, up to x cx - 2, gets the fourth
  // colour.
  p.setClipPath(hat);
  p.setPen(Qt::NoPen);
  p.setBrush(d);
  p.drawRect(QRectF(cx - 30, 8, 28, 40));
  p.restore();
  p.setPen(outline);
  p.setBrush(Qt::NoBrush);
  p.drawPath(hat);
  p.setBrush(b);
  // One bell at each of the hat's three tips.
  p.drawEllipse(QPointF(cx - 27, 38.5), 2.6, 2.6);
  p.drawEllipse(QPointF(cx + 2, 11), 2.6, 2.6);
  p.drawEllipse(QPointF(cx + 26.5, 32), 2.6, 2.6);
  p.setPen(QPen(b, 2.2));
  p.drawLine(QPointF(cx - 10.5, 43), QPointF(cx + 10.5, 43));
  p.restore();
}

void PaintJoker(QPainter& p, bool big, bool small) {
  CardBlank(p, kW, kH);
  Jester(p, big);
  QColor c = big ? QColor(204, 20, 36) : QColor(30, 50, 130);
  // The small set is scaled down by about 0.78, so it uses a larger font and letter pitch to stay
  // readable.
  QFont f = CjkFont(small ? 12 : 10.5, true);
  const QString word = "JOKER";
  double step = small ? 12.5 : 11;
  for (int turn = 0; turn < 2; ++turn) {
    p.save();
    if (turn == 1) {
      p.translate(kW, kH);
      p.rotate(180);
    }
    // One letter per cell down the left edge. At the large pitch of 11 the five cells end at y 58.
    for (int i = 0; i < word.size(); ++i) {
      TextStyle st;
      st.fill = c;
      DrawText(p, QRectF(3, 3 + i * step, 12, step), word.mid(i, 1), f, st);
    }
    if (big) {
      // A small star under the letters marks the big one at a glance.
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath star;
      // The star sits 6 pixels below the last letter cell: at y 64 on the large card and 71.5 on
      // the small one.
      QPointF o(9, 3 + 5 * step + 6);
      // Ten vertices alternating between radius 5 and 2.2, 36 degrees apart, starting straight up.
      for (int k = 0; k < 10; ++k) {
        double r = k % 2 ? 2.2 : 5;
        double a = -M_PI / 2 + k * M_PI / 5;
        QPointF q = o + QPointF(r * std::cos(a), r * std::sin(a));
        if (k == 0) star.moveTo(q); else star.lineTo(q);
      }
      star.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(240, 180, 30));
      p.drawPath(star);
    }
    p.restore();
  }
}

}  // namespace

// The card back at any size: white margin, a lattice in deep red and a gold
// medallion with the four suits.
void PaintCardBack(QPainter& p, double w, double h) {
  // w and h are the picture size. The back is drawn at 82 x 103 on its own and at 78 x 103 in the
  // stacks.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 118, 110), 1));
  p.setBrush(QColor(252, 250, 244));
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5.5, 5.5);
  // The red field starts 4 pixels in from each side, leaving the white margin around it.
  QRectF inner(4, 4, w - 8, h - 8);
  QLinearGradient g(inner.topLeft(), inner.bottomRight());
  g.setColorAt(0, QColor(168, 28, 44));
  g.setColorAt(1, QColor(112, 14, 30));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(inner, 3.5, 3.5);
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(inner, 3.5, 3.5);
  p.setClipPath(clip);
  p.setPen(QPen(QColor(222, 92, 96, 150), 0.9));
  // The lines take both 45-degree slopes, 7 pixels apart. d runs from -h to w + h so the diagonals
  // cover the whole field, and the clip trims their ends to its rounded shape.
  for (double d = -h; d < w + h; d += 7) {
    p.drawLine(QPointF(inner.left() + d, inner.top()), QPointF(inner.left() + d - h, inner.top() + h));
    p.drawLine(QPointF(inner.left() + d - h, inner.top()), QPointF(inner.left() + d, inner.top() + h));
  }
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(236, 196, 100), 1.2));
  p.drawRoundedRect(inner.adjusted(2.5, 2.5, -2.5, -2.5), 2.5, 2.5);
  // Medallion.
  QPointF c = inner.center();
  // The radius is 26% of the shorter side; 82 x 103 gives about 21.3.
  double r = std::min(w, h) * 0.26;
  QRadialGradient mg(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
  mg.setColorAt(0, QColor(255, 236, 160));
  mg.setColorAt(0.7, QColor(224, 170, 60));
  mg.setColorAt(1, QColor(170, 110, 30));
  p.setPen(QPen(QColor(110, 60, 20), 1));
  p.setBrush(mg);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(QColor(150, 20, 36), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r * 0.8, r * 0.8);
  const Suit suits[4] = {kSpades, kHearts, kClubs, kDiamonds};
  // Offsets are in units of the radius: spades at the top, hearts right, clubs at the bottom,
  // diamonds left.
  const QPointF at[4] = {{0, -0.42}, {0.42, 0}, {0, 0.42}, {-0.42, 0}};
  for (int i = 0; i < 4; ++i) {
    QColor col = (suits[i] == kHearts || suits[i] == kDiamonds) ? QColor(170, 16, 30)
                                                                 : QColor(40, 24, 16);
    p.save();
    p.translate(c + at[i] * r);
    p.scale(r * 0.42, r * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawPath(SuitPath(suits[i]));
    p.restore();
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 20, 36));
  p.drawEllipse(c, r * 0.12, r * 0.12);
}

void AddCards(std::vector<Picture>& out) {
  // The index s is cast straight to Suit, so these names must follow the order of the Suit
  // enumeration.
  const char* suitNames[4] = {"diamonds", "clubs", "hearts", "spades"};
  for (int s = 0; s < 4; ++s) {
    for (int rank = 3; rank <= 15; ++rank) {
      QString name = RankLabel(rank) + " of " + suitNames[s];
      Suit suit = Suit(s);
      // Large faces are numbered 16 * s + rank: diamonds 3 to 15, clubs 19 to 31, hearts 35 to 47
      // and spades 51 to 63. The gaps 16 to 18 hold the jokers and the back.
      out.push_back({16 * s + rank, 92, 122, "card, large: " + name,
                     [=](QPainter& p) { PaintFace(p, rank, suit, false); }});
      // Small faces put ace and two first in each block of 13. Diamonds are A 301 and 2 302, then
      // 3 at 303 up to K at 313. Spades end with K at 352, just before the small jokers at 353 and
      // 354.
      int small = rank <= 13 ? 300 + 13 * s + rank : 287 + 13 * s + rank;
      out.push_back({small, 72, 95, "card, small: " + name, [=](QPainter& p) {
                       // The face is painted at its 92 x 122 design size and scaled down to 72 x
                       // 95.
                       p.scale(72 / kW, 95 / kH);
                       PaintFace(p, rank, suit, true);
                     }});
    }
  }
  out.push_back({16, 92, 122, "small joker, large", [](QPainter& p) { PaintJoker(p, false, false); }});
  out.push_back({17, 92, 122, "big joker, large", [](QPainter& p) { PaintJoker(p, true, false); }});
  out.push_back({353, 72, 95, "small joker, small", [](QPainter& p) {
                   p.scale(72 / kW, 95 / kH);
                   PaintJoker(p, false, true);
                 }});
  out.push_back({354, 72, 95, "big joker, small", [](QPainter& p) {
                   p.scale(72 / kW, 95 / kH);
                   PaintJoker(p, true, true);
                 }});
  out.push_back({18, 82, 103, "card back", [](QPainter& p) { PaintCardBack(p, 82, 103); }});

  // Few-cards stacks: 1 to 5 backs fanned on a low arc, with the count.
  for (int n = 1; n <= 5; ++n) {
    // With integer division the widths are 78, 96, 114, 132 and 151, and the heights 103, 107,
    // 112, 117 and 122, for pictures 260 to 264.
    int w = 78 + (n - 1) * 73 / 4;
    int h = 103 + (n - 1) * 19 / 4;
    out.push_back({259 + n, w, h, QString("few-cards stack of %1").arg(n), [=](QPainter& p) {
                     // The extra width and height are spread evenly, so the last card ends exactly
                     // at the picture's edge; for n = 5 the step is 18.25 across and 4.75 down. A
                     // single card takes no step, which also avoids dividing by zero.
                     double dx = n > 1 ? (w - 78.0) / (n - 1) : 0;
                     for (int k = 0; k < n; ++k) {
                       // A neat cascade down to the right.
                       double dy = n > 1 ? (h - 103.0) / (n - 1) : 0;
                       p.save();
                       p.translate(k * dx, k * dy);
                       PaintCardBack(p, 78, 103);
                       p.restore();
                     }
                     // The count in a badge on the top card.
                     QPointF c(w - 16, h - 16);
                     // The badge, radius 12, is centred 16 pixels in from the bottom-right corner,
                     // so it lies on the last card painted, the top one.
                     p.setRenderHint(QPainter::Antialiasing);
                     p.setPen(QPen(QColor(255, 255, 255), 2));
                     p.setBrush(QColor(230, 120, 20));
                     p.drawEllipse(c, 12, 12);
                     TextStyle st;
                     st.fill = Qt::white;
                     st.shadow = QColor(0, 0, 0, 90);
                     DrawText(p, QRectF(c.x() - 12, c.y() - 12, 24, 24), QString::number(n),
                              CjkFont(17, true), st);
                   }});
  }

  out.push_back({470, 80, 108, "wild-card frame (drawn over a played wild card)", [](QPainter& p) {
                   p.setRenderHint(QPainter::Antialiasing);
                   // Wider rings are drawn first and fainter: i = 4 is 6 pixels wide at alpha 40,
                   // and i = 1 is 1.5 pixels at alpha 130. A solid 2-pixel border follows.
                   for (int i = 4; i >= 1; --i) {
                     p.setPen(QPen(QColor(255, 200, 40, 40 + 30 * (4 - i)), i * 1.5));
                     p.setBrush(Qt::NoBrush);
                     p.drawRoundedRect(QRectF(2, 2, 76, 104), 6, 6);
                   }
                   p.setPen(QPen(QColor(230, 160, 20), 2));
                   p.drawRoundedRect(QRectF(2, 2, 76, 104), 6, 6);
                   // Tag in the top right: the card stands for another rank.
                   QRectF tag(52, 0, 28, 18);
                   // The tag overlaps the frame's top-right corner.
                   p.setPen(QPen(QColor(150, 80, 0), 1));
                   p.setBrush(QColor(250, 190, 30));
                   p.drawRoundedRect(tag, 5, 5);
                   TextStyle st;
                   st.fill = QColor(120, 30, 0);
                   DrawText(p, tag, "配", CjkFont(13, true), st);
                 }});
}

}  // namespace picturegen
