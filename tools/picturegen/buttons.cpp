// Buttons: the main row (full and reduced), dialog buttons and switches, the
// play buttons, the phrase buttons, the bank and the title buttons.
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "paint.h"

namespace picturegen {

namespace {

// The values are also made by casting loop counters, as State(s) in the play and title loops, so
// the order Normal, Hover, Pressed is what ties 0, 1 and 2 to those looks.
enum class State { Normal, Hover, Pressed };

// A plate with a label. Hover lights it up and rings it in gold; pressed
// sinks it.
void ButtonFace(QPainter& p, double w, double h, QColor base, const QString& text,
                double fontSize, State state) {
  p.setRenderHint(QPainter::Antialiasing);
  // Corners are capped at 7 pixels. The h / 2.6 term only matters below a height of about 18.2, so
  // every plate drawn through this function here, all 24 pixels high or more, gets radius 7.
  double radius = std::min(h / 2.6, 7.0);
  QRectF r(0, 0, w, h);
  // The rim colour is taken before the hover and pressed adjustments, so all three states of one
  // button share the same rim.
  QColor rim = Darker(base, 0.55);
  // Hover keeps the hue and raises saturation by 5% and brightness by 18%, each clamped at 1.0.
  // For QColor(40, 96, 160) the value goes from about 0.63 to about 0.74.
  if (state == State::Hover) base = QColor::fromHsvF(base.hueF(), std::min(1.0f, base.saturationF() * 1.05f), std::min(1.0f, base.valueF() * 1.18f));
  if (state == State::Pressed) base = Darker(base, 0.18);
  GlossyPlate(p, r, radius, base, rim);
  if (state == State::Hover) {
    p.setPen(QPen(QColor(255, 214, 90), 1.6));
    p.setBrush(Qt::NoBrush);
    // The gold ring is inset by 1.2 so its 1.6-pixel pen stays inside the plate, and its corner
    // radius shrinks by 1 to follow the inset.
    p.drawRoundedRect(r.adjusted(1.2, 1.2, -1.2, -1.2), radius - 1, radius - 1);
  }
  if (state == State::Pressed) {
    // Inner shadow along the top edge.
    QLinearGradient s(0, 0, 0, h * 0.4);
    // The shadow fades from alpha 90 at the top edge to nothing at 40% of the height, and is drawn
    // over the plate one pixel in.
    s.setColorAt(0, QColor(0, 0, 0, 90));
    s.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
  }
  TextStyle st;
  st.fill = state == State::Hover ? QColor(255, 248, 210) : QColor(255, 255, 255);
  // Taken from the adjusted base, so a pressed button's label outline darkens along with its
  // plate.
  st.outline = Darker(base, 0.6);
  // Labels of 12 points or less get a thinner outline, so the outline does not swamp the glyphs.
  st.outlineWidth = fontSize > 12 ? 1.2 : 0.9;
  st.shadow = QColor(0, 0, 0, 110);
  QRectF box = r;
  // The label drops one pixel with the pressed plate, so it appears to sink with it.
  if (state == State::Pressed) box.translate(0, 1);
  DrawText(p, box, text, CjkFont(fontSize, true), st);
}

// One row of the main button table, shared by the normal and the hover picture of that button.
struct MainButton {
  const char* label;
  QColor color;
};

// Entries 0..19 of the main button table, as normal / hover pairs.
const MainButton kMainButtons[10] = {
    {"发送", QColor(36, 132, 84)},  {"聊天", QColor(40, 96, 160)},
    {"开始", QColor(214, 96, 20)},  {"继续", QColor(200, 64, 30)},
    {"音效", QColor(40, 96, 160)},  {"最小化", QColor(40, 96, 160)},
    {"战绩", QColor(40, 96, 160)},  {"英雄榜", QColor(40, 96, 160)},
    {"说明", QColor(40, 96, 160)},  {"退出", QColor(150, 40, 48)},
};

// The result is the smallest of three sizes: the wanted size, the width left after 8 pixels of
// margin split among the characters, and 60% of the height. "最小化" on a 55 x 31 plate gives min(15,
// 47 / 3 = 15.7, 18.6) = 15. On the 43 x 24 reduced plate it gives min(13, 35 / 3 = 11.7, 14.4) =
// 11.7.
double LabelSize(const QString& label, double w, double h, double wanted) {
  // Fit the label in the plate with a little margin on each side.
  double byWidth = (w - 8) / label.size();
  return std::min({wanted, byWidth, h * 0.6});
}

void ToggleSwitch(QPainter& p, double w, double h, bool on, QColor onColor, const QString& text) {
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel border on whole pixels, and a radius of half the
  // height makes both ends fully round.
  QRectF r(0.5, 0.5, w - 1, h - 1);
  double radius = h / 2;
  QColor base = on ? onColor : QColor(150, 152, 158);
  // Darker at the top and lighter at the bottom, the track looks sunk into the surface.
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, Darker(base, 0.25));
  g.setColorAt(1, Lighter(base, 0.15));
  p.setPen(QPen(Darker(base, 0.5), 1));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
  // The knob sits right when on, left when off.
  double kr = h / 2 - 2.5;
  // For the 64 x 26 switches the knob has radius 10.5, and its centre sits at x 51 when on and x
  // 13 when off.
  QPointF kc(on ? w - h / 2 : h / 2, h / 2);
  QRadialGradient kg(kc - QPointF(kr * 0.4, kr * 0.5), kr * 1.6);
  kg.setColorAt(0, QColor(255, 255, 255));
  kg.setColorAt(1, QColor(200, 204, 210));
  p.setPen(QPen(QColor(90, 90, 100), 0.8));
  p.setBrush(kg);
  p.drawEllipse(kc, kr, kr);
  TextStyle st;
  st.fill = Qt::white;
  st.shadow = QColor(0, 0, 0, 110);
  // The label box takes the side away from the knob. With w 64 and h 26 it spans x 4 to 40 when on
  // and x 24 to 60 when off.
  QRectF box = on ? QRectF(4, 0, w - h - 2, h) : QRectF(h - 2, 0, w - h - 2, h);
  // Labels of more than one character, such as "背景", get the 11-point font so they fit the
  // 36-pixel box.
  DrawText(p, box, text, CjkFont(text.size() > 1 ? 11 : 14, true), st);
}

// Save and restore leave the caller's pen, brush and hints as they were, since the bank button
// goes on painting after the chest.
void ChestIcon(QPainter& p, QRectF r, bool open) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QColor wood(150, 86, 36), band(236, 190, 70);
  // The body fills the lower 60% of r. For r = (4, 6, 18, 18) it spans y 13.2 to 24.
  QRectF box(r.left(), r.top() + r.height() * 0.4, r.width(), r.height() * 0.6);
  p.setPen(QPen(QColor(70, 36, 10), 1));
  p.setBrush(wood);
  p.drawRoundedRect(box, 1.5, 1.5);
  QPainterPath lid;
  // An open chest raises the lid's curve two pixels higher: its top goes one pixel above r instead
  // of one inside it.
  double lidTop = open ? r.top() - 1 : r.top() + 1;
  lid.moveTo(r.left(), box.top());
  lid.cubicTo(r.left(), lidTop, r.right(), lidTop, r.right(), box.top());
  lid.closeSubpath();
  // The glow is painted before the lid, so the lid covers its upper half and the light seems to
  // spill out from under it.
  if (open) {
    // Gold glowing out of the open chest.
    QRadialGradient glow(QPointF(r.center().x(), box.top()), r.width() * 0.7);
    glow.setColorAt(0, QColor(255, 240, 140, 230));
    glow.setColorAt(1, QColor(255, 240, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(r.center().x(), box.top()), r.width() * 0.7, r.height() * 0.5);
    p.setPen(QPen(QColor(70, 36, 10), 1));
  }
  p.setBrush(Lighter(wood, 0.1));
  p.drawPath(lid);
  p.setPen(Qt::NoPen);
  p.setBrush(band);
  // The two bands run from just below the lid's peak to the chest's bottom, each 20% of the width
  // in from a side. The lock after them is a 5 x 6 block across the lid seam.
  p.drawRect(QRectF(r.left() + r.width() * 0.2, lidTop + 2, 2, box.bottom() - lidTop - 2));
  p.drawRect(QRectF(r.right() - r.width() * 0.2 - 2, lidTop + 2, 2, box.bottom() - lidTop - 2));
  p.drawRect(QRectF(r.center().x() - 2.5, box.top() - 1, 5, 6));
  p.restore();
}

void TitleButton(QPainter& p, bool close, State state) {
  // Fixed to the 20 x 16 size given to the title button pictures.
  const double w = 20, h = 16;
  p.setRenderHint(QPainter::Antialiasing);
  QColor base = close ? QColor(186, 50, 44) : QColor(60, 86, 120);
  if (state == State::Hover) base = Lighter(base, 0.25);
  if (state == State::Pressed) base = Darker(base, 0.25);
  GlossyPlate(p, QRectF(0, 0, w, h), 3, base, Darker(base, 0.55));
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
  // Pressed moves the glyph 0.8 pixel down; the plate itself only darkens.
  double o = state == State::Pressed ? 0.8 : 0;
  if (close) {
    p.drawLine(QPointF(6.5, 4.5 + o), QPointF(13.5, 11.5 + o));
    p.drawLine(QPointF(13.5, 4.5 + o), QPointF(6.5, 11.5 + o));
  } else {
    p.drawLine(QPointF(6, 11 + o), QPointF(14, 11 + o));
  }
}

}  // namespace

void AddButtons(std::vector<Picture>& out) {
  // Main buttons: full set 150..169, reduced set 283..300 (entries 2..19).
  for (int entry = 0; entry < 20; ++entry) {
    // Each table row serves two consecutive entries: the even entry is the normal picture and the
    // odd one the hover picture.
    const MainButton& b = kMainButtons[entry / 2];
    State state = entry % 2 ? State::Hover : State::Normal;
    QString label = QString::fromUtf8(b.label);
    QString kind = entry % 2 ? "hover" : "normal";
    // Only the first pair, "发送", is 48 x 30; all the other main buttons are 55 x 31.
    int w = entry < 2 ? 48 : 55, h = entry < 2 ? 30 : 31;
    // The [=] capture copies label, colour, size and state into each painter, so every picture
    // keeps its own values after the loop moves on.
    out.push_back({150 + entry, w, h, QString("main button \"%1\", %2").arg(label, kind),
                   [=](QPainter& p) {
                     ButtonFace(p, w, h, b.color, label, LabelSize(label, w, h, 15), state);
                   }});
    // The reduced set has no "发送" pair. Entries 2 to 19 map to 281 + entry, that is 283 to 300.
    if (entry >= 2) {
      out.push_back({281 + entry, 43, 24,
                     QString("main button \"%1\", %2, reduced layout").arg(label, kind),
                     [=](QPainter& p) {
                       ButtonFace(p, 43, 24, b.color, label, LabelSize(label, 43, 24, 13), state);
                     }});
    }
  }

  // Dialog buttons and switches.
  struct DialogButton {
    int number;
    const char* label;
    QColor color;
    State state;
    const char* what;
  };
  // Pictures 170 to 173, with the normal picture of each label before its hover picture.
  const DialogButton dialog[4] = {
      {170, "确定", QColor(36, 132, 84), State::Normal, "dialog button \"确定\""},
      {171, "确定", QColor(36, 132, 84), State::Hover, "dialog button \"确定\", hover"},
      {172, "取消", QColor(150, 40, 48), State::Normal, "dialog button \"取消\""},
      {173, "取消", QColor(150, 40, 48), State::Hover, "dialog button \"取消\", hover"},
  };
  for (const DialogButton& d : dialog) {
    QString label = QString::fromUtf8(d.label);
    out.push_back({d.number, 70, 29, QString::fromUtf8(d.what), [=](QPainter& p) {
                     ButtonFace(p, 70, 29, d.color, label, 15, d.state);
                   }});
  }
  out.push_back({174, 64, 26, "sound switch \"开\" (on)", [](QPainter& p) {
                   ToggleSwitch(p, 64, 26, true, QColor(40, 160, 80), "开");
                 }});
  out.push_back({175, 64, 26, "sound switch \"关\" (off)", [](QPainter& p) {
                   ToggleSwitch(p, 64, 26, false, QColor(40, 160, 80), "关");
                 }});
  // The background pair is numbered off first (176) and on second (177), the reverse of the sound
  // pair.
  out.push_back({176, 64, 26, "background switch \"关\" (off)", [](QPainter& p) {
                   ToggleSwitch(p, 64, 26, false, QColor(40, 110, 190), "背景");
                 }});
  out.push_back({177, 64, 26, "background switch \"开\" (on)", [](QPainter& p) {
                   ToggleSwitch(p, 64, 26, true, QColor(40, 110, 190), "背景");
                 }});

  // Play buttons: normal, hover, pressed for play, hint and pass; then a
  // smaller normal / hover pair of each.
  struct PlayButton {
    const char* label;
    QColor color;
  };
  const PlayButton play[3] = {
      {"出牌", QColor(222, 130, 20)}, {"提示", QColor(40, 120, 190)}, {"不出", QColor(176, 44, 50)}};
  const char* stateNames[3] = {"normal", "hover", "pressed"};
  for (int i = 0; i < 3; ++i) {
    QString label = QString::fromUtf8(play[i].label);
    QColor color = play[i].color;
    // State(s) for s = 0 to 2 gives normal, hover and pressed. Button i takes 178 + 3i to 180 +
    // 3i, so play is 178 to 180, hint 181 to 183 and pass 184 to 186.
    for (int s = 0; s < 3; ++s) {
      State state = State(s);
      out.push_back({178 + 3 * i + s, 66, 38,
                     QString("play button \"%1\", %2").arg(label, stateNames[s]),
                     [=](QPainter& p) { ButtonFace(p, 66, 38, color, label, 19, state); }});
    }
    // The small set has only normal and hover, and follows at 187 + 2i, ending at 192.
    for (int s = 0; s < 2; ++s) {
      State state = State(s);
      out.push_back({187 + 2 * i + s, 62, 25,
                     QString("play button \"%1\", small, %2").arg(label, stateNames[s]),
                     [=](QPainter& p) { ButtonFace(p, 62, 25, color, label, 15, state); }});
    }
  }

  // Phrase buttons.
  const char* phrases[2] = {"常用语一", "常用语二"};
  for (int i = 0; i < 2; ++i) {
    QString label = QString::fromUtf8(phrases[i]);
    for (int hover = 0; hover < 2; ++hover) {
      // Both normal pictures come first, as 100 and 101, then the hover pictures as 102 and 103.
      out.push_back({100 + i + 2 * hover, 57, 13,
                     QString("phrase button \"%1\"%2").arg(label, hover ? ", hover" : ""),
                     [=](QPainter& p) {
                       p.setRenderHint(QPainter::Antialiasing);
                       QColor base = hover ? QColor(236, 170, 40) : QColor(70, 100, 70);
                       GlossyPlate(p, QRectF(0, 0, 57, 13), 4, base, Darker(base, 0.5));
                       TextStyle st;
                       st.fill = hover ? QColor(60, 30, 0) : QColor(250, 245, 220);
                       DrawText(p, QRectF(0, 0, 57, 13), label, CjkFont(10, false), st);
                     }});
    }
  }

  // The bank (prop store).
  for (int hover = 0; hover < 2; ++hover) {
    out.push_back({400 + hover, 55, 31, hover ? "bank button \"仓库\", hover" : "bank button \"仓库\"",
                   [=](QPainter& p) {
                     QColor base = hover ? QColor(120, 74, 150) : QColor(92, 56, 120);
                     // With an empty label ButtonFace draws only the plate. The chest on the left
                     // and the label in the right 31 pixels are painted over it.
                     ButtonFace(p, 55, 31, base, "", 12, hover ? State::Hover : State::Normal);
                     ChestIcon(p, QRectF(4, 6, 18, 18), hover);
                     TextStyle st;
                     st.fill = hover ? QColor(255, 240, 190) : Qt::white;
                     st.shadow = QColor(0, 0, 0, 110);
                     DrawText(p, QRectF(22, 0, 31, 31), "仓库", CjkFont(13, true), st);
                   }});
  }

  // Title buttons of the skinned window: minimise and close, normal / hover
  // / pressed.
  const char* titleStates[3] = {"", ", hover", ", pressed"};
  for (int close = 0; close < 2; ++close) {
    for (int s = 0; s < 3; ++s) {
      // Minimise takes 442 to 444 and close takes 445 to 447, each in the order normal, hover,
      // pressed.
      out.push_back({442 + 3 * close + s, 20, 16,
                     QString(close ? "title button close" : "title button minimise") +
                         titleStates[s],
                     [=](QPainter& p) { TitleButton(p, close, State(s)); }});
    }
  }
}

}  // namespace picturegen
