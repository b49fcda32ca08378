// Pictures handed to the table while it runs (the prop plug-in's boxes), as
// PNG bytes. Each gets a number of its own, above every number of the
// compiled-in store, so a widget shows one exactly as a stored picture. A
// number is never given twice: a renderer may keep what it decoded for it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace vorlan {

inline constexpr int kFirstSuppliedPicture = 1 << 20;

class SuppliedPictures {
 public:
  // Keeps `png` under a new number and forgets the picture `replaced` (0:
  // none). Empty bytes keep nothing and give 0, the number of no picture.
  int Supply(std::vector<uint8_t> png, int replaced = 0);
  // The bytes under `number`; null when none are kept.
  const std::vector<uint8_t>* Find(int number) const;

  static bool IsSupplied(int number) { return number >= kFirstSuppliedPicture; }

 private:
  std::map<int, std::vector<uint8_t>> pictures_;
  int next_ = kFirstSuppliedPicture;
};

}  // namespace vorlan
