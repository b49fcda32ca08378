/*
 * Loads the picture of a card code into one picture of a position's card set. It checks the code
 * first, then looks up the code's picture number in the table for the current horizontal scale.
 */
#include "play/card_view.h"

#include <string>

#include "cards/card_picture.h"
#include "ui/pictures.h"
#include "ui/widget_sets.h"

namespace vorlan {
namespace {

constexpr int kPicturesPerSet = 9;

}  // namespace

void SetCardPicture(Table& t, int position, int pictureIndex, int code) {
  if (IsRejectedPictureCode(code)) {
    t.window.minimised = true;
    t.hooks.returnToLobby(t);
    return;
  }
  if (position < 0 || position > 5) return;
  if (pictureIndex < 0 || pictureIndex >= kPicturesPerSet) return;
  if (code >= kPictureCodes) return;
  int number = CardPicturesFor(t.ui.scaleX)[code];
  // A zero entry in the picture table means there is no picture for this code, so nothing is
  // loaded.
  if (number == 0) return;
  LoadResourcePicture(t, t.window.w(CardSetName(position), pictureIndex), number);
}

}  // namespace vorlan
