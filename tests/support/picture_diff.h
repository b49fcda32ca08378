// Pictures compared as a viewer sees them: decoded pixels, premultiplied the
// way they reach the screen, with a stated tolerance. Two renderings of the
// same drawing on different machines (other SIMD paths, another rounding in
// a blend) differ by a few steps in a few pixels; a moved line, a wrong
// colour or a missing glyph differs by far more, or in far more pixels.
#pragma once

#include <QImage>

#include <string>

namespace vorlan::testing {

struct PictureTolerance {
  int channel = 0;        // largest difference allowed in any one channel
  double pixelShare = 0;  // share of the pixels that may differ at all
  int pixelFloor = 0;     // this many may differ however small the picture
};

struct PictureDiff {
  bool sameSize = true;
  long differing = 0;    // pixels with any channel different
  int worstChannel = 0;  // largest difference seen in one channel
  long pixels = 0;
  int firstX = -1, firstY = -1;  // where the worst difference first shows
};

PictureDiff ComparePictures(const QImage& a, const QImage& b);

// One decoded picture against itself after a trip through a pixmap and
// back: compared premultiplied, nothing may change. Measured with Qt's
// AVX-512, AVX2, and all of its SSE/AVX paths switched off
// (QT_NO_CPU_FEATURE): exact every time.
inline constexpr PictureTolerance kSamePicture{0, 0, 0};

// One window drawn two ways on one machine, a part repainted against the
// whole: exact here with every CPU switch; a step or two in a handful of
// pixels allows for a blend another machine clips differently, while a
// widget left at its old place or not drawn differs in hundreds.
inline constexpr PictureTolerance kRepaintedWindow{2, 0, 16};

// The same drawing redrawn by the generator on another machine. Measured by
// redrawing all 502 pictures with those switches: premultiplied, they
// matched the committed ones exactly, while stored unpremultiplied 202 files
// differed by one step in the colour of semi-transparent pixels (up to
// 1.6 % of a picture's pixels), which the screen never shows. Two steps in
// at most 1 % of the pixels (16 in the smallest pictures) leave room for a
// blend rounded otherwise; a moved line, a colour three steps off, or a
// colour two steps off all over, or a missing glyph, all fall outside.
inline constexpr PictureTolerance kRedrawnPicture{2, 0.01, 16};

// True when `d` lies within `t`.
bool Within(const PictureDiff& d, const PictureTolerance& t);

// "size 10x10 against 12x10" or "37 of 5790 pixels differ, worst channel 3 at (4, 2)".
std::string Describe(const PictureDiff& d);

}  // namespace vorlan::testing
