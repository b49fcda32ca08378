#include "platform/qt/picture_store.h"

#include <QFile>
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

}  // namespace vorlan
