#include "platform/qt/picture_store.h"

#include <QFile>
#include <QString>

#include <unordered_map>

namespace vorlan {

namespace {

QString ResourcePath(int number) {
  return QStringLiteral(":/pictures/%1.png").arg(number);
}

}  // namespace

QPixmap PictureFromStore(int number) {
  // Pictures are small and few; decoding each once keeps repaints cheap.
  // A failed load is remembered too, so a missing number costs one lookup.
  static std::unordered_map<int, QPixmap> cache;
  auto it = cache.find(number);
  if (it != cache.end()) return it->second;
  QPixmap pixmap;
  if (number > 0) pixmap.load(ResourcePath(number), "PNG");
  cache.emplace(number, pixmap);
  return pixmap;
}

bool StoreHasPicture(int number) { return number > 0 && QFile::exists(ResourcePath(number)); }

}  // namespace vorlan
