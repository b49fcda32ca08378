// compare-pictures COMMITTED DRAWN: holds the pictures the generator just
// drew against the committed ones, decoded, within the tolerance a drawing
// keeps across machines. Exit 0 when they all match, 1 when some are stale
// or missing, 2 on bad use.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>

#include "support/picture_diff.h"

using vorlan::testing::ComparePictures;
using vorlan::testing::Describe;
using vorlan::testing::kRedrawnPicture;
using vorlan::testing::Within;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s COMMITTED DRAWN\n", argv[0]);
    return 2;
  }
  // Keeps a platform the caller already chose, and otherwise uses offscreen so the comparison runs
  // without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList kinds{"*.png", "*.ppm"};
  const QDir committed(QString::fromLocal8Bit(argv[1])), drawn(QString::fromLocal8Bit(argv[2]));
  const QStringList names = committed.entryList(kinds, QDir::Files, QDir::Name);
  // Both folders are listed sorted by name, so the lists must match one for one: an added, dropped
  // or renamed picture fails here, before anything is decoded.
  if (names != drawn.entryList(kinds, QDir::Files, QDir::Name)) {
    std::fprintf(stderr, "the generator draws other pictures than %s holds\n", argv[1]);
    return 1;
  }
  int stale = 0, rounded = 0, worstChannel = 0;
  double worstShare = 0;
  for (const QString& name : names) {
    const QImage was(committed.filePath(name)), now(drawn.filePath(name));
    // A picture that either side cannot decode counts as stale, and the rest are still compared.
    if (was.isNull() || now.isNull()) {
      std::fprintf(stderr, "%s: cannot be decoded\n", qPrintable(name));
      ++stale;
      continue;
    }
    const auto diff = ComparePictures(was, now);
    if (!Within(diff, kRedrawnPicture)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(name), Describe(diff).c_str());
      ++stale;
    } else if (diff.differing > 0) {
      ++rounded;
    }
    worstChannel = std::max(worstChannel, diff.worstChannel);
    // The zero check guards the division; for example, 12 differing pixels out of 4800 give a
    // share of 0.0025.
    if (diff.pixels) worstShare = std::max(worstShare, double(diff.differing) / double(diff.pixels));
  }
  std::printf("%lld pictures compared: %d stale, %d within rounding of the committed ones "
              "(largest channel difference %d, largest share of pixels differing %.4f)\n",
              static_cast<long long>(names.size()), stale, rounded, worstChannel, worstShare);
  // Only stale pictures fail the run; rounded ones never do.
  return stale ? 1 : 0;
}
