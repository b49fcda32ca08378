#include "platform/qt/picture_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/qt/raw_picture.h"
#include "platform/qt/read_image.h"

namespace vorlan {

namespace {

// The pictures of the table's first frame are stored as the pixels the
// renderer draws (.raw, see raw_picture.h): decoding them, even from PPM,
// would cost milliseconds before that frame. The rest are PNGs.
QString ResourcePath(int number, bool twice = false) {
  if (twice) return QStringLiteral(":/pictures/%1@2x.png").arg(number);
  const QString raw = QStringLiteral(":/pictures/%1.raw").arg(number);
  return QFile::exists(raw) ? raw : QStringLiteral(":/pictures/%1.png").arg(number);
}

// The stored pictures' bytes are pages of the program file, resident once
// read. A decoded picture is kept for the run and its bytes are not read
// again, so after each decoding the store's pages are given back rather
// than kept beside the decoded copies (the table background alone is
// 3.1 MB). All of them at once: the small pictures share pages, and the
// kernel maps a fault's neighbours along with it. Read-only file pages lose
// nothing: touched again, they are read back from the file.
struct PageSpan {
  std::uintptr_t first = 0, end = 0;
};

PageSpan StoredBytes() {
  static const PageSpan span = [] {
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    QDirIterator it(QStringLiteral(":/pictures"), QDir::Files);
    while (it.hasNext()) {
      const QResource resource(it.next());
      if (!resource.isValid() || !resource.data()) continue;
      const auto start = reinterpret_cast<std::uintptr_t>(resource.data());
      low = std::min(low, start);
      high = std::max(high, start + static_cast<std::uintptr_t>(resource.size()));
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return low < high ? PageSpan{(low + page - 1) & ~(page - 1), high & ~(page - 1)} : PageSpan{};
  }();
  return span;
}

void ReleaseStoredBytes() {
  const PageSpan span = StoredBytes();
  if (span.end > span.first) madvise(reinterpret_cast<void*>(span.first), span.end - span.first, MADV_DONTNEED);
}

// A raw picture is copied straight from the program file's pages.
QImage ReadRaw(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
  return qt::DecodeRawPicture(resource.data(), resource.size());
}

QImage ReadFile(const QString& path) {
  QImage image;
  if (path.endsWith(QLatin1String(".raw"))) {
    image = ReadRaw(path);
  } else {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    image = qt::ReadImage(file, "png");
  }
  ReleaseStoredBytes();
  return image;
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
