/*
 * Keeps the names and portraits at one table apart as a player is seated. NameForSeat gathers the
 * accounts at the other occupied seats, then either dresses a bot with a free stock nickname and
 * an unworn portrait, or renames a human only on a clash. StoreNickname validates a nickname and
 * writes it to the player store. ValidNickname checks the nickname's GBK form against the seat
 * info's 32-byte field.
 */
#include "server/seat_names.h"

#include <algorithm>
#include <cstdlib>

#include "server/profile.h"
#include "protocol/gbk.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

bool Shown(const std::string& name, const std::vector<const Account*>& others) {
  return std::any_of(others.begin(), others.end(), [&](const Account* a) { return a->nickname == name; });
}

}  // namespace

void DressBotForTable(Account& bot, int index, const std::vector<const Account*>& others,
                      const std::vector<const Account*>& otherBots) {
  const auto& names = BotNicknames();
  // The search begins at index modulo the list's size and wraps around, so index and index plus
  // the list size start at the same name.
  const std::size_t start = static_cast<std::size_t>(index) % names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string candidate = names[(start + i) % names.size()];
    if (!Shown(candidate, others)) {
      bot.nickname = candidate;
      break;
    }
  }
  // Twenty-one names for at most five other seats: one is always free.
  // Portraits: ten per sex, at most four other bots.
  auto worn = [&](const std::string& face) {
    return std::any_of(otherBots.begin(), otherBots.end(), [&](const Account* a) { return a->face == face; });
  };
  // Steps the number after the first character through 1..10 while another bot wears the face,
  // keeping the first character: x3 becomes x4, and x10 becomes x1. It makes at most ten tries.
  for (int i = 0; i < 10 && worn(bot.face); ++i) {
    const int number = 1 + (std::stoi(bot.face.substr(1)) % 10);
    bot.face = bot.face.substr(0, 1) + std::to_string(number);
  }
}

void UniqueNameForTable(Account& human, int seat, const std::vector<const Account*>& others) {
  // The fallback order is the own nickname, then the account name, then the account name with the
  // 1-based seat, so seat 2 gives name#3.
  if (!Shown(human.nickname, others)) return;
  if (!Shown(human.name, others)) {
    human.nickname = human.name;
    return;
  }
  human.nickname = human.name + "#" + std::to_string(seat + 1);
}

void NameForSeat(Player& player, int seat, const std::array<std::shared_ptr<Player>, kSeats>& seats) {
  std::vector<const Account*> others, otherBots;
  for (int s = 0; s < kSeats; ++s) {
    if (s == seat || !seats[s] || seats[s].get() == &player) continue;
    others.push_back(&seats[s]->account);
    if (seats[s]->bot) otherBots.push_back(&seats[s]->account);
  }
  if (player.bot) {
    // Bot numbers run on across tables; the number spreads the starting point.
    const std::string& n = player.account.name;
    // An account name such as bot#7 gives index 7; any other name falls back to the seat number.
    const int index = n.rfind("bot#", 0) == 0 ? std::atoi(n.c_str() + 4) : seat;
    DressBotForTable(player.account, index, others, otherBots);
  } else {
    UniqueNameForTable(player.account, seat, others);
  }
}

bool StoreNickname(PlayerStore& store, const std::string& name, const std::string& nickname, int64_t startGold,
                   std::string* error) {
  if (!ValidAccountName(name)) {
    *error = "an account name is 1 to 16 of A-Z a-z 0-9 _ . -";
    return false;
  }
  if (!ValidNickname(nickname)) {
    *error = "a nickname is 1 to 32 GBK bytes without control characters";
    return false;
  }
  // If Create fails, control falls through to SetNickname, so an account that exists by then still
  // gets the nickname.
  if (!store.Find(name)) {
    Account a = NewAccount(name, startGold);
    a.nickname = nickname;
    if (store.Create(a)) return true;
  }
  if (store.SetNickname(name, nickname)) return true;
  *error = store.lost() ? "the player store is unreachable" : "the player store refused the nickname";
  return false;
}

bool ValidNickname(const std::string& nickname) {
  if (nickname.empty()) return false;
  if (std::any_of(nickname.begin(), nickname.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  const std::string gbk = Utf8ToGbk(nickname);
  // A character GBK lacks would show as '?'.
  if (std::count(gbk.begin(), gbk.end(), '?') != std::count(nickname.begin(), nickname.end(), '?')) return false;
  return gbk.size() <= 32;
}

}  // namespace vorlan::server
