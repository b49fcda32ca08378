// The tolerance pictures are compared with: the rounding another machine
// adds passes, a real change to a picture does not.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>

#include "platform/qt/picture_store.h"
#include "support/picture_diff.h"

namespace vorlan::testing {
namespace {

// A committed picture with text on it, opaque and with alpha, as the
// generator writes it.
QImage Stored(int number) { return PictureFromStore(number).toImage().convertToFormat(QImage::Format_ARGB32); }

QImage Changed(const QImage& base, const std::function<void(QImage&)>& change) {
  QImage copy = base.copy();
  change(copy);
  return copy;
}

// Nudges `count` pixels spread over the picture by `steps` in every channel
// that has room, as another machine's blend rounding does.
void Round(QImage& img, int count, int steps) {
  const long total = static_cast<long>(img.width()) * img.height();
  for (int i = 0; i < count; ++i) {
    const long at = (i * 7919L) % total;
    const int x = static_cast<int>(at % img.width()), y = static_cast<int>(at / img.width());
    const QRgb c = img.pixel(x, y);
    auto nudge = [&](int v) { return v + steps <= 255 ? v + steps : v - steps; };
    img.setPixel(x, y, qRgba(nudge(qRed(c)), nudge(qGreen(c)), nudge(qBlue(c)), qAlpha(c)));
  }
}

void Line(QImage& img, int y, QColor colour) {
  QPainter p(&img);
  p.setPen(QPen(colour, 1));
  p.drawLine(2, y, img.width() - 3, y);
}

// Shifts the blue of every pixel by `steps`: a colour slightly off all over.
void Tint(QImage& img, int steps) {
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      img.setPixel(x, y, qRgba(qRed(c), qGreen(c), std::min(255, qBlue(c) + steps), qAlpha(c)));
    }
  }
}

TEST(PictureDiff, RoundingPassesAndRealChangesFail) {
  using Change = std::function<void(QImage&)>;
  const Change nothing = [](QImage&) {};
  struct Case {
    const char* what;
    int number;
    Change before, after;  // drawn on the stored picture for each side
    bool within;
  } cases[] = {
      {"unchanged", 151, nothing, nothing, true},
      {"a few pixels a step or two off", 151, nothing, [](QImage& i) { Round(i, 8, 2); }, true},
      {"rounding spread over a large picture", 420, nothing, [](QImage& i) { Round(i, 300, 2); }, true},
      {"three steps off in a few pixels", 151, nothing, [](QImage& i) { Round(i, 4, 3); }, false},
      {"two steps off in too many pixels", 151, nothing, [](QImage& i) { Round(i, 600, 2); }, false},
      {"one pixel far off", 151, nothing, [](QImage& i) { i.setPixel(20, 15, qRgb(255, 0, 0)); }, false},
      {"a line moved down by one pixel", 232, [](QImage& i) { Line(i, 40, Qt::white); },
       [](QImage& i) { Line(i, 41, Qt::white); }, false},
      {"a colour three steps off", 151, nothing, [](QImage& i) { Tint(i, 3); }, false},
      {"a colour two steps off all over", 151, nothing, [](QImage& i) { Tint(i, 2); }, false},
      {"a glyph missing from one side", 151, nothing,
       [](QImage& i) {
         QPainter p(&i);
         QFont f = p.font();
         f.setPixelSize(12);
         p.setFont(f);
         p.setPen(Qt::white);
         p.drawText(QRect(0, 0, i.width(), i.height()), Qt::AlignCenter, QStringLiteral("送"));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage stored = Stored(c.number);
    ASSERT_FALSE(stored.isNull());
    const PictureDiff d = ComparePictures(Changed(stored, c.before), Changed(stored, c.after));
    EXPECT_EQ(Within(d, kRedrawnPicture), c.within) << Describe(d);
  }
}

TEST(PictureDiff, PicturesOfAnotherSizeNeverMatch) {
  const QImage a = Stored(151);
  const PictureDiff d = ComparePictures(a, a.copy(0, 0, a.width() - 1, a.height()));
  EXPECT_FALSE(d.sameSize);
  EXPECT_FALSE(Within(d, PictureTolerance{255, 1.0, 0}));
}

// Premultiplied, as the screen gets them: colour under full transparency
// is not part of the picture.
TEST(PictureDiff, ColourUnderFullTransparencyDoesNotCount) {
  QImage a(4, 4, QImage::Format_ARGB32), b(4, 4, QImage::Format_ARGB32);
  a.fill(qRgba(255, 0, 0, 0));
  b.fill(qRgba(0, 0, 255, 0));
  EXPECT_EQ(ComparePictures(a, b).differing, 0);
  b.setPixel(1, 1, qRgba(0, 0, 255, 255));
  EXPECT_EQ(ComparePictures(a, b).differing, 1);
}

}  // namespace
}  // namespace vorlan::testing
