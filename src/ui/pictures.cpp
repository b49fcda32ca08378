#include "ui/pictures.h"

#include "app/table.h"

namespace vorlan {

PictureTables BuildPictureTables(double scaleX) {
  PictureTables p;
  p.phraseNormal = {100, 101};
  p.phraseHover = {102, 103};
  const bool full = scaleX == 1.0;
  for (int i = 0; i < 20; ++i) {
    // The reduced row keeps the full send-button pair; the others shrink.
    p.mainButtons[i] = (full || i < 2) ? 150 + i : 281 + i;
  }
  for (int i = 0; i < 8; ++i) p.dialog[i] = 170 + i;
  for (int i = 0; i < 15; ++i) p.playButtons[i] = 178 + i;
  // The left pair of seats shares one pass mark, the right pair another.
  p.passMarks = {232, 232, 235, 238, 238};
  for (int i = 0; i < 20; ++i) p.portraits[i] = 240 + i;
  for (auto& table : p.fewCards) {
    for (int i = 0; i < 5; ++i) table[i] = 260 + i;
  }
  for (int i = 0; i < 3; ++i) p.readyMarks[i] = 280 + i;
  for (int i = 0; i < 6; ++i) p.placeBadges[i] = 360 + i;
  p.handMarker = 1;
  return p;
}

void BuildPictureTables(Table& t) { t.ui.pictures = BuildPictureTables(t.ui.scaleX); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int PortraitNumberOf(std::string_view name) {
  int number = 0;
  if (name.size() == 2 && IsDigit(name[1])) {
    number = (name[1] - '0') - 1;
  } else if (name.size() == 3 && IsDigit(name[1]) && IsDigit(name[2])) {
    number = 10 * (name[1] - '0') + (name[2] - '0') - 1;
  } else {
    // Not a portrait name we know: the default portrait, whatever the sex.
    return 0;
  }
  // "m0" would give -1 and "m11" 10: both fall back to the first portrait of
  // the set, so only the twenty portraits ever show.
  if (number < 0 || number >= 10) number = 0;
  if (name[0] == 'w') number += 10;
  return number;
}

bool LoadResourcePicture(Table& t, Widget& w, int number) {
  // Picture numbers are 16-bit; 0 is "no picture".
  if (number <= 0 || number > 0xFFFF) return false;
  if (t.platform.hasPicture && !t.platform.hasPicture(number)) return false;
  w.picture = number;
  return true;
}

}  // namespace vorlan
