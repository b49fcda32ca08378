#include "platform/qt/picture_store.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <unordered_map>

namespace vorlan {

namespace {

QString ResourcePath(int number, bool twice = false) {
  return twice ? QStringLiteral(":/pictures/%1@2x.png").arg(number)
               : QStringLiteral(":/pictures/%1.png").arg(number);
}

}  // namespace

QPixmap PictureFromStore(int number, qreal ratio) {
  // Pictures are small and few; decoding each once keeps repaints cheap.
  // A failed load is remembered too, so a missing number costs one lookup.
  // A screen of ratio 1 never decodes the larger forms.
  static std::unordered_map<int, QPixmap> cache, cacheTwice;
  const bool twice = ratio > 1;
  auto& store = twice ? cacheTwice : cache;
  auto it = store.find(number);
  if (it != store.end()) return it->second;
  QPixmap pixmap;
  if (number > 0 && twice && pixmap.load(ResourcePath(number, true), "PNG")) {
    pixmap.setDevicePixelRatio(2);
  } else if (number > 0) {
    pixmap.load(ResourcePath(number), "PNG");
  }
  store.emplace(number, pixmap);
  return pixmap;
}

bool StoreHasPicture(int number) { return number > 0 && QFile::exists(ResourcePath(number)); }

std::optional<PixelImage> PicturePixelsFromStore(int number) {
  const QImage image = PictureFromStore(number).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  PixelImage out{image.width(), image.height(), {}};
  out.pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      out.pixels.push_back({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                            static_cast<uint8_t>(qBlue(c))});
    }
  }
  return out;
}

}  // namespace vorlan
