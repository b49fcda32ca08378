// Card pictures on the table: loading the picture of a card code into the
// hand or another position's set.
#pragma once

#include "app/table.h"

namespace vorlan {

// Loads the picture of `code` into `cardImage<position>`(pictureIndex);
// position 0 is the own hand, 1 to 5 the table pictures of the other screen
// positions. A rejected code means the server sent card data we cannot show:
// the table window is minimised and the lobby brought back. A code that
// passes the check but lies beyond the table draws nothing.
void SetCardPicture(Table& t, int position, int pictureIndex, int code);

}  // namespace vorlan
