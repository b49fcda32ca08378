#include "platform/qt/picture_store.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/qt/read_image.h"

namespace vorlan {

namespace {

// The table backgrounds are stored uncompressed (.ppm): they are drawn in the
// first frame, where a PNG that size costs milliseconds to decode.
QString ResourcePath(int number, bool twice = false) {
  if (twice) return QStringLiteral(":/pictures/%1@2x.png").arg(number);
  const QString raw = QStringLiteral(":/pictures/%1.ppm").arg(number);
  return QFile::exists(raw) ? raw : QStringLiteral(":/pictures/%1.png").arg(number);
}

QImage ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return qt::ReadImage(file, path.endsWith(QLatin1String(".ppm")) ? "ppm" : "png");
}

QImage Decode(int number, bool twice) {
  if (number <= 0) return {};
  if (twice) {
    QImage image = ReadFile(ResourcePath(number, true));
    if (!image.isNull()) {
      image.setDevicePixelRatio(2);
      return image;
    }
  }
  return ReadFile(ResourcePath(number));
}

// Pictures decoded ahead on a worker: QImage decoding is safe off the main
// thread, QPixmap is not, so the worker hands over images.
class Preload {
 public:
  void Start(std::vector<int> numbers, bool twice) {
    std::lock_guard<std::mutex> lock(mu_);
    if (worker_.joinable()) return;
    twice_ = twice;
    pending_ = numbers;
    worker_ = std::thread([this, numbers = std::move(numbers)] {
      for (int n : numbers) {
        QImage image = Decode(n, twice_);
        std::lock_guard<std::mutex> lock(mu_);
        done_.emplace(n, std::move(image));
        std::erase(pending_, n);
        ready_.notify_all();
      }
    });
  }
  // The preloaded picture `number` for this ratio, once decoded; nullopt
  // when it was never asked for.
  std::optional<QImage> Take(int number, bool twice) {
    std::unique_lock<std::mutex> lock(mu_);
    if (twice != twice_) return std::nullopt;
    ready_.wait(lock, [&] { return std::find(pending_.begin(), pending_.end(), number) == pending_.end(); });
    auto it = done_.find(number);
    if (it == done_.end()) return std::nullopt;
    QImage image = std::move(it->second);
    done_.erase(it);
    return image;
  }
  ~Preload() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::vector<int> pending_;
  std::unordered_map<int, QImage> done_;
  bool twice_ = false;
  std::thread worker_;
};

Preload& Preloaded() {
  static Preload preload;
  return preload;
}

}  // namespace

void PreloadPictures(std::vector<int> numbers, qreal ratio) { Preloaded().Start(std::move(numbers), ratio > 1); }

QPixmap PictureFromStore(int number, qreal ratio) {
  // Pictures are small and few; decoding each once keeps repaints cheap.
  // A failed load is remembered too, so a missing number costs one lookup.
  // A screen of ratio 1 never decodes the larger forms.
  static std::unordered_map<int, QPixmap> cache, cacheTwice;
  const bool twice = ratio > 1;
  auto& store = twice ? cacheTwice : cache;
  auto it = store.find(number);
  if (it != store.end()) return it->second;
  std::optional<QImage> early = Preloaded().Take(number, twice);
  QPixmap pixmap = QPixmap::fromImage(early ? std::move(*early) : Decode(number, twice));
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
