// The speech bubbles of the six screen positions. The bubble window takes
// its outline from the picture: every pixel of the top-left pixel's colour
// (the key, magenta) is cut away, so the bubble's silhouette is drawn
// without antialiasing and nothing half-key is left at its edge.
#include <QLinearGradient>

#include "paint.h"

namespace picturegen {
namespace {

const QColor kKey(255, 0, 255);

struct BubbleShape {
  int number, width, height;
  QRectF body;
  QPolygonF tail;  // towards the speaker's seat
  const char* what;
};

void PaintBubble(QPainter& p, const BubbleShape& s) {
  p.fillRect(QRectF(0, 0, s.width, s.height), kKey);
  QPainterPath outline;
  outline.addRoundedRect(s.body, 16, 16);
  QPainterPath tail;
  tail.addPolygon(s.tail);
  tail.closeSubpath();
  outline = outline.united(tail).simplified();
  // The rim: hard-edged, it is the window's edge.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 100, 150));
  p.drawPath(outline);
  // The inside, two pixels in, may be smooth: the rim surrounds it.
  QPainterPathStroker stroker;
  stroker.setWidth(4);
  stroker.setJoinStyle(Qt::RoundJoin);
  const QPainterPath inside = outline.subtracted(stroker.createStroke(outline));
  QLinearGradient g(0, s.body.top(), 0, s.body.bottom());
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(228, 238, 252));
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(g);
  p.drawPath(inside);
}

}  // namespace

void AddBubbles(std::vector<Picture>& out) {
  // Sizes are the bubble windows' sizes; the phrase label sits in the body.
  const BubbleShape shapes[] = {
      {460, 174, 92, QRectF(1, 1, 172, 68), QPolygonF({{34, 60}, {14, 91}, {58, 60}}),
       "speech bubble of the user (position 0), tail down"},
      {461, 198, 92, QRectF(24, 1, 173, 90), QPolygonF({{34, 36}, {0, 56}, {34, 60}}),
       "speech bubble of position 1 (left), tail left"},
      {462, 208, 104, QRectF(1, 26, 206, 77), QPolygonF({{40, 36}, {16, 0}, {66, 36}}),
       "speech bubble of position 2 (upper left), tail up to the left"},
      {463, 208, 104, QRectF(1, 26, 206, 77), QPolygonF({{90, 36}, {104, 0}, {118, 36}}),
       "speech bubble of position 3 (top), tail up"},
      {464, 208, 104, QRectF(1, 26, 206, 77), QPolygonF({{142, 36}, {192, 0}, {168, 36}}),
       "speech bubble of position 4 (upper right), tail up to the right"},
      {465, 208, 104, QRectF(1, 1, 182, 102), QPolygonF({{172, 44}, {207, 62}, {172, 68}}),
       "speech bubble of position 5 (right), tail right"},
  };
  for (const BubbleShape& s : shapes) {
    out.push_back({s.number, s.width, s.height, s.what, [s](QPainter& p) { PaintBubble(p, s); }});
  }
}

}  // namespace picturegen
