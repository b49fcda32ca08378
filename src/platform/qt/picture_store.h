// The numbered picture store compiled into the program: one PNG per picture
// number under the resource folder ":/pictures".
#pragma once

#include <QPixmap>

namespace vorlan {

// Picture `number` from the store, decoded once and kept for the run; a null
// pixmap when the store has no such picture. Main thread only.
QPixmap PictureFromStore(int number);

// True when the store holds picture `number`.
bool StoreHasPicture(int number);

}  // namespace vorlan
