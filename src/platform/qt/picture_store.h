// The numbered picture store compiled into the program: one PNG per picture
// number under the resource folder ":/pictures" (PPM for the two table
// backgrounds, drawn in the first frame).
#pragma once

#include <QPixmap>
#include <optional>
#include <vector>

#include "ui/model/pixels.h"

namespace vorlan {

// Picture `number` from the store, decoded once and kept for the run; a null
// pixmap when the store has no such picture. With `ratio` above 1 the form
// drawn at twice the size (device pixel ratio 2), when the store holds it.
// Main thread only.
QPixmap PictureFromStore(int number, qreal ratio = 1);

// Starts decoding `numbers` (in that order) on a worker thread, so that the
// first frame, drawn while the window is still being set up, finds them
// decoded; PictureFromStore takes them from there, waiting for one still
// being decoded. Called once, from the main thread.
void PreloadPictures(std::vector<int> numbers, qreal ratio);

// True when the store holds picture `number`.
bool StoreHasPicture(int number);

// The colours of picture `number`, for logic that shapes windows from it.
std::optional<PixelImage> PicturePixelsFromStore(int number);

}  // namespace vorlan
