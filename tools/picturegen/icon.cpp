// The program's icon for the desktop menu: three cards fanned on a round
// felt tile, drawn at each size of the icon theme rather than scaled from one.
#include <QDir>
#include <QLinearGradient>

#include <cstdio>

#include "paint.h"

namespace picturegen {
namespace {

// The sizes a desktop's icon theme looks for under hicolor/<n>x<n>/apps/.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

const Picture* Find(const std::vector<Picture>& all, int number) {
  for (const Picture& pic : all) {
    if (pic.number == number) return &pic;
  }
  return nullptr;
}

// One card of the fan, turned by `degrees` about the fan's foot.
void FanCard(QPainter& p, const Picture& card, double degrees) {
  p.save();
  p.translate(128, 236);
  p.rotate(degrees);
  const double scale = 150.0 / card.height;
  p.translate(-card.width * scale / 2, -205);
  p.scale(scale, scale);
  card.paint(p);
  p.restore();
}

QImage PaintIcon(const std::vector<Picture>& all, int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(size / 256.0, size / 256.0);
  QLinearGradient felt(0, 8, 0, 248);
  felt.setColorAt(0, QColor(46, 132, 76));
  felt.setColorAt(1, QColor(22, 86, 46));
  p.setPen(QPen(QColor(12, 52, 28), 4));
  p.setBrush(felt);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
  // The card back, the big joker and the ace of spades.
  const int cards[3] = {18, 17, 62};
  const double turn[3] = {-24, 0, 24};
  for (int i = 0; i < 3; ++i) {
    if (const Picture* card = Find(all, cards[i])) FanCard(p, *card, turn[i]);
  }
  p.end();
  QImage out = img.convertToFormat(QImage::Format_ARGB32);
  out.setDotsPerMeterX(3780);
  out.setDotsPerMeterY(3780);
  return out;
}

}  // namespace

int WriteIcons(const QString& dir) {
  const std::vector<Picture> all = AllPictures();
  for (int size : kIconSizes) {
    const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
    const QString path = folder + "/vorlan.png";
    if (!QDir().mkpath(folder) || !PaintIcon(all, size).save(path, "PNG", 0)) {
      std::fprintf(stderr, "picturegen: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  std::printf("picturegen: icons written to %s\n", qPrintable(dir));
  return 0;
}

}  // namespace picturegen
