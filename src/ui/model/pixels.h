// The pixels of a picture of the store, for logic that needs a picture's
// shape rather than its look (the speech bubbles' outlines).
#pragma once

#include <vector>

#include "ui/model/widget.h"

namespace vorlan {

struct PixelImage {
  int width = 0, height = 0;
  std::vector<Color> pixels;  // row by row, top row first

  const Color& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

}  // namespace vorlan
