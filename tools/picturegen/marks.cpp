// Marks shown at the seats: pass, ready, finishing place, the hand marker.
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "paint.h"

namespace picturegen {

namespace {

// A speech bubble with "不出" whose tail points towards the seat it belongs
// to: -1 left, 0 up, 1 right.
void PassMark(QPainter& p, int towards) {
  const double w = 130, h = 100;
  p.setRenderHint(QPainter::Antialiasing);
  QRectF body(14, 16, w - 28, h - 40);
  QPainterPath bubble;
  bubble.addRoundedRect(body, 24, 24);
  QPainterPath tail;
  // The tail is a triangle in the margin the 130 × 100 canvas leaves around the body (14 to 116
  // across, 16 to 76 down); for the left case it runs from (34, 62) out to (2, 90) and back to
  // (52, 72).
  if (towards < 0) {
    tail.moveTo(body.left() + 20, body.bottom() - 14);
    tail.lineTo(2, h - 10);
    tail.lineTo(body.left() + 38, body.bottom() - 4);
  } else if (towards > 0) {
    tail.moveTo(body.right() - 20, body.bottom() - 14);
    tail.lineTo(w - 2, h - 10);
    tail.lineTo(body.right() - 38, body.bottom() - 4);
  } else {
    tail.moveTo(w / 2 - 12, body.top() + 6);
    tail.lineTo(w / 2 + 4, 1);
    tail.lineTo(w / 2 + 12, body.top() + 6);
  }
  tail.closeSubpath();
  // Merging the tail into the rounded body gives one outline, so the pen draws no seam where the
  // two overlap.
  bubble = bubble.united(tail);
  // Soft shadow, then the bubble.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  // The shadow is the same shape moved 2 right and 3 down, painted first so the bubble covers all
  // but its lower right edge.
  p.drawPath(bubble.translated(2, 3));
  QLinearGradient g(0, body.top(), 0, body.bottom());
  g.setColorAt(0, QColor(255, 255, 250));
  g.setColorAt(1, QColor(238, 232, 214));
  p.setPen(QPen(QColor(120, 90, 60), 2));
  p.setBrush(g);
  p.drawPath(bubble);
  TextStyle st;
  st.fill = QColor(210, 50, 30);
  st.outline = QColor(255, 236, 200);
  st.outlineWidth = 1.5;
  st.shadow = QColor(120, 40, 20, 120);
  st.shadowOffset = QPointF(1.5, 2);
  // The -6 degree turn is made about the body's centre and undone by restore, so only the text is
  // tilted.
  p.save();
  p.translate(body.center());
  p.rotate(-6);
  p.translate(-body.center());
  DrawText(p, body, "不出", CjkFont(36, true), st);
  p.restore();
}

// Colour grades of the ready mark and the medals.
struct Metal {
  // light, mid and dark are the gradient stops and the outline; text is the colour of the words
  // drawn on the metal.
  QColor light, mid, dark, text;
};
const Metal kBronze{QColor(246, 196, 150), QColor(190, 112, 56), QColor(110, 58, 24),
                    QColor(255, 246, 232)};
const Metal kSilver{QColor(252, 252, 255), QColor(176, 184, 196), QColor(92, 100, 116),
                    QColor(40, 46, 60)};
const Metal kGold{QColor(255, 246, 170), QColor(232, 176, 40), QColor(140, 90, 10),
                  QColor(96, 40, 0)};

// The stop at 0.55 is a slightly darker copy of the mid colour at 0.45, so a hard band crosses the
// middle before the plate fades back to light.
void MetalPlate(QPainter& p, const QRectF& r, double radius, const Metal& m) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, m.light);
  g.setColorAt(0.45, m.mid);
  g.setColorAt(0.55, Darker(m.mid, 0.08));
  g.setColorAt(1, m.light);
  p.setPen(QPen(m.dark, 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
}

void ReadyMark(QPainter& p, const Metal& m) {
  const double w = 70, h = 29;
  p.setRenderHint(QPainter::Antialiasing);
  // Insetting by 0.6, half the pen width, keeps the plate's outline inside the 70 × 29 canvas.
  MetalPlate(p, QRectF(0.6, 0.6, w - 1.2, h - 1.2), 8, m);
  // A tick in a circle on the left.
  QPointF c(14, h / 2);
  p.setPen(QPen(m.dark, 1));
  p.setBrush(QColor(46, 160, 70));
  p.drawEllipse(c, 9, 9);
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath tick;
  tick.moveTo(c + QPointF(-4.5, 0.3));
  tick.lineTo(c + QPointF(-1.2, 3.6));
  tick.lineTo(c + QPointF(4.6, -3.6));
  p.drawPath(tick);
  TextStyle st;
  st.fill = m.text;
  st.outline = m.dark;
  // Only bronze gets an outline: its text is near white, while the silver and gold text colours
  // have lightness below 128.
  st.outlineWidth = m.text.lightness() > 128 ? 1 : 0;
  st.shadow = QColor(0, 0, 0, 70);
  // The text box starts at x 24, just right of the circle, which ends at 14 + 9 = 23.
  DrawText(p, QRectF(24, 0, w - 26, h), "准备", CjkFont(16, true), st);
}

void PlaceBadge(QPainter& p, int place) {
  const double w = 72, h = 38;
  p.setRenderHint(QPainter::Antialiasing);
  const Metal ribbonsOf[6] = {kGold, kSilver, kBronze, kBronze, kBronze, kBronze};
  // place must run 1 to 6, as AddMarks passes it: 1 takes gold, 2 silver, 3 to 6 bronze.
  Metal m = ribbonsOf[place - 1];
  QColor ribbon = place == 1 ? QColor(200, 30, 40) : place == 2 ? QColor(40, 90, 180)
                : place == 3 ? QColor(40, 140, 80) : QColor(110, 110, 120);
  // Banner behind the medal carrying the place in words.
  QRectF banner(14, 9, w - 15, 21);
  QLinearGradient bg(banner.topLeft(), banner.bottomLeft());
  bg.setColorAt(0, Lighter(ribbon, 0.25));
  bg.setColorAt(1, Darker(ribbon, 0.2));
  p.setPen(QPen(Darker(ribbon, 0.5), 1));
  p.setBrush(bg);
  QPainterPath flag;
  flag.moveTo(banner.topLeft());
  flag.lineTo(banner.topRight());
  // The right edge steps in 5 pixels at mid height, cutting a notch into the banner's end.
  flag.lineTo(banner.right() - 5, banner.center().y());
  flag.lineTo(banner.bottomRight());
  flag.lineTo(banner.bottomLeft());
  flag.closeSubpath();
  p.drawPath(flag);
  static const char* words[6] = {"第一名", "第二名", "第三名", "第四名", "第五名", "第六名"};
  TextStyle st;
  st.fill = Qt::white;
  st.shadow = QColor(0, 0, 0, 120);
  // The words start at x 30, past the medal's right edge (15 + 14.5), and stop 5 short of the
  // right so they clear the notch.
  DrawText(p, QRectF(30, banner.top(), w - 30 - 5, banner.height()),
           QString::fromUtf8(words[place - 1]), CjkFont(12, true), st);
  // Medal.
  QPointF c(15, h / 2);
  double r = place <= 3 ? 14.5 : 13;
  // The gradient's centre sits up and left of the medal's centre and reaches 1.4 r, so the dark
  // stop falls outside the lower right rim.
  QRadialGradient mg(c - QPointF(r * 0.35, r * 0.4), r * 1.4);
  mg.setColorAt(0, m.light);
  mg.setColorAt(0.6, m.mid);
  mg.setColorAt(1, m.dark);
  p.setPen(QPen(m.dark, 1.2));
  p.setBrush(mg);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(Lighter(m.mid, 0.4), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r - 3.2, r - 3.2);
  TextStyle nt;
  nt.fill = place <= 3 ? m.text : QColor(255, 250, 240);
  nt.outline = m.dark;
  nt.outlineWidth = place == 2 ? 0 : 0.8;
  // The digit's size follows the radius: 14.5 × 1.25 ≈ 18 for places 1 to 3, 13 × 1.25 ≈ 16 for
  // the rest.
  DrawText(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QString::number(place),
           CjkFont(r * 1.25, true), nt);
}

// The hand marker: a small fan of three cards.
void HandMarker(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // Each card hangs above the pivot (from 36 to 8 above it) and is turned about it, so the three
  // spread from one foot.
  QPointF pivot(25, 42);
  const double angles[3] = {-22, 0, 22};
  const Suit suits[3] = {kClubs, kHearts, kSpades};
  for (int i = 0; i < 3; ++i) {
    p.save();
    p.translate(pivot);
    p.rotate(angles[i]);
    QRectF card(-10, -36, 20, 28);
    p.setPen(QPen(QColor(90, 80, 70), 0.9));
    p.setBrush(QColor(255, 253, 246));
    p.drawRoundedRect(card, 2.5, 2.5);
    DrawSuit(p, suits[i], card.center() + QPointF(0, -1), 11);
    p.restore();
  }
}

}  // namespace

void AddMarks(std::vector<Picture>& out) {
  out.push_back({232, 130, 100, "pass mark \"不出\", seats on the left",
                 [](QPainter& p) { PassMark(p, -1); }});
  out.push_back({235, 130, 100, "pass mark \"不出\", seat at the top",
                 [](QPainter& p) { PassMark(p, 0); }});
  out.push_back({238, 130, 100, "pass mark \"不出\", seats on the right",
                 [](QPainter& p) { PassMark(p, 1); }});
  out.push_back({280, 70, 29, "ready mark \"准备\", bronze (below 20000 gold)",
                 [](QPainter& p) { ReadyMark(p, kBronze); }});
  out.push_back({281, 70, 29, "ready mark \"准备\", silver (20000 to 59999 gold)",
                 [](QPainter& p) { ReadyMark(p, kSilver); }});
  out.push_back({282, 70, 29, "ready mark \"准备\", gold (60000 gold and more)",
                 [](QPainter& p) { ReadyMark(p, kGold); }});
  // Place badges take numbers 360 to 365; the capture copies place, so each painter keeps its own
  // value after the loop.
  for (int place = 1; place <= 6; ++place) {
    out.push_back({359 + place, 72, 38, QString("place badge %1").arg(place),
                   [=](QPainter& p) { PlaceBadge(p, place); }});
  }
  out.push_back({1, 50, 45, "hand marker", [](QPainter& p) { HandMarker(p); }});
}

}  // namespace picturegen
