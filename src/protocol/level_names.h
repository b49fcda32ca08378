// The forty level titles, by level number 1..40 (entry 0 is empty). The
// server names a player's level with them and the settlement shows them.
#pragma once

#include <array>

namespace vorlan {

inline constexpr std::array<const char*, 41> kLevelNames = {
    "",         "第一级",     "第二级",     "第三级",     "第四级",     "第五级",
    "第六级",   "第七级",     "第八级",     "第九级",     "第十级",     "第十一级",
    "第十二级", "第十三级",   "第十四级",   "第十五级",   "第十六级",   "第十七级",
    "第十八级", "第十九级",   "第二十级",   "第二十一级", "第二十二级", "第二十三级",
    "第二十四级", "第二十五级", "第二十六级", "第二十七级", "第二十八级", "第二十九级",
    "第三十级", "第三十一级", "第三十二级", "第三十三级", "第三十四级", "第三十五级",
    "第三十六级", "第三十七级", "第三十八级", "第三十九级", "第四十级",
};

// The title of `level`; levels outside 1..40 read as the first.
inline const char* LevelNameOf(int level) {
  return level >= 1 && level <= 40 ? kLevelNames[level] : kLevelNames[1];
}

}  // namespace vorlan
