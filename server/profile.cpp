/*
 * Builds the look of new accounts and bots, such as nickname, sex, portrait, town and starting
 * level, and names the title for a level. A player's looks come from a hash of the name, so the
 * same name always gives the same looks; a bot's come from its index.
 */
#include "server/profile.h"

#include <iterator>
#include <vector>

#include "server/game_rules.h"

namespace vorlan::server {
namespace {

const std::vector<std::string> kNicknames = {
    "天津老张", "海河渔夫", "煎饼果子", "狗不理",   "麻花大王", "五大道",   "杨柳青",
    "静海小李", "北辰飞侠", "津门老炮", "耳朵眼",   "相声迷",   "小白楼",   "鼓楼闲人",
    "南开书生", "河西大姐", "红桥老王", "滨海明珠", "塘沽水手", "蓟州山人", "宝坻秀才",
};
constexpr const char* kTowns[] = {"天津", "北京", "河北", "山东", "上海", "辽宁", "和平区", "河西区"};

// FNV-1a: a fixed spread of names over the lists.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Portraits are numbered from 1 to 10: male with n = 23 gives "m4".
std::string Face(bool male, uint32_t n) { return (male ? "m" : "w") + std::to_string(1 + n % 10); }

}  // namespace

const std::vector<std::string>& BotNicknames() { return kNicknames; }

Account NewAccount(const std::string& name, int64_t startGold) {
  const uint32_t h = Hash(name);
  Account a;
  a.name = name;
  // A player is known by the name they log in with until they choose another.
  a.nickname = name;
  // Different bit ranges of one hash choose the sex, the portrait and the town, so these choices
  // do not follow each other.
  a.male = (h >> 8) % 2 == 0;
  a.face = Face(a.male, h >> 12);
  a.location = kTowns[(h >> 16) % std::size(kTowns)];
  a.gold = startGold;
  a.level = LevelForPoints(0);
  return a;
}

Account BotAccount(int index, int64_t gold) {
  Account a;
  a.name = "bot#" + std::to_string(index);  // "#" never appears in a login name
  a.nickname = kNicknames[static_cast<std::size_t>(index) % kNicknames.size()];
  // Indices 2, 5, 8 and so on are female, and all others male.
  a.male = index % 3 != 2;
  a.face = Face(a.male, static_cast<uint32_t>(index));
  a.location = kTowns[index % std::size(kTowns)];
  a.gold = gold;
  // Points repeat every 12 bots, in steps of 50: index 13 gets 50 points.
  a.points = 50 * (index % 12);
  a.level = LevelForPoints(a.points);
  a.logins = 1 + index % 50;
  return a;
}

// Thresholds are checked from the highest down, so the first match wins: level 25 gets the
// level-20 title.
const char* TitleForLevel(int level) {
  if (level >= 30) return "牌王";
  if (level >= 20) return "大师";
  if (level >= 10) return "高手";
  if (level >= 5) return "熟手";
  return "新手";
}

}  // namespace vorlan::server
