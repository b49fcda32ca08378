/*
 * Keeps supplied PNG bytes by number. `replaced` is forgotten before the emptiness check, so empty
 * bytes only drop it, and next_ advances only when bytes are kept.
 */
#include "ui/model/supplied_pictures.h"

namespace vorlan {

int SuppliedPictures::Supply(std::vector<uint8_t> png, int replaced) {
  pictures_.erase(replaced);
  if (png.empty()) return 0;
  const int number = next_++;
  pictures_.emplace(number, std::move(png));
  return number;
}

const std::vector<uint8_t>* SuppliedPictures::Find(int number) const {
  auto it = pictures_.find(number);
  return it == pictures_.end() ? nullptr : &it->second;
}

}  // namespace vorlan
