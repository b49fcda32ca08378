/*
 * Compares two images pixel by pixel after converting both to premultiplied ARGB. It records how
 * many pixels differ, the largest single-channel difference, and where that largest difference was
 * first seen. Within tests such a record against a tolerance, and Describe turns it into text. A
 * size mismatch returns at once with sameSize false and every count at zero; Within always rejects
 * that record.
 */
#include "support/picture_diff.h"

#include <algorithm>
#include <cstdlib>

namespace vorlan::testing {

PictureDiff ComparePictures(const QImage& a, const QImage& b) {
  PictureDiff d;
  if (a.size() != b.size()) {
    d.sameSize = false;
    return d;
  }
  // Premultiplied, as the screen gets them: a colour under zero alpha is
  // invisible and need not agree.
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The width is widened to long before the multiply, so the count is formed in long rather than
  // int.
  d.pixels = static_cast<long>(a.width()) * a.height();
  for (int y = 0; y < pa.height(); ++y) {
    const QRgb* la = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
    const QRgb* lb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
    for (int x = 0; x < pa.width(); ++x) {
      if (la[x] == lb[x]) continue;
      ++d.differing;
      const int delta = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                  std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
      // Strict ">" keeps the first pixel in scan order (row by row, then column) that reaches the
      // worst delta. With deltas of 3 at (4, 2) and at (1, 5), the recorded position stays (4, 2).
      if (delta > d.worstChannel) {
        d.worstChannel = delta;
        d.firstX = x;
        d.firstY = y;
      }
    }
  }
  return d;
}

bool Within(const PictureDiff& d, const PictureTolerance& t) {
  if (!d.sameSize) return false;
  // Example with kRedrawnPicture {2, 0.01, 16}: 10000 pixels allow 100 differing, while 900 pixels
  // give 9 and so fall back to the floor of 16. kSamePicture allows none.
  const double allowed = std::max<double>(t.pixelFloor, t.pixelShare * static_cast<double>(d.pixels));
  return d.worstChannel <= t.channel && static_cast<double>(d.differing) <= allowed;
}

std::string Describe(const PictureDiff& d) {
  if (!d.sameSize) return "the sizes differ";
  if (d.differing == 0) return "identical";
  return std::to_string(d.differing) + " of " + std::to_string(d.pixels) + " pixels differ, worst channel " +
         std::to_string(d.worstChannel) + " at (" + std::to_string(d.firstX) + ", " + std::to_string(d.firstY) + ")";
}

}  // namespace vorlan::testing
