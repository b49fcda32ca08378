// What a player looks like at the table beyond the stored numbers: Chinese
// nicknames, portraits, home towns and titles, chosen for new accounts and
// for bots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/player_store.h"

namespace vorlan::server {

// A fresh account: the nickname is the account name; portrait, sex and town
// are picked from the name, so the same name always looks the same; counters
// 0, level 1.
Account NewAccount(const std::string& name, int64_t startGold);

// Bot number `index` (0-based): account "bot#<index>" with its own nickname
// and portrait.
Account BotAccount(int index, int64_t gold);

// The nicknames bots go by; a table picks distinct ones from these.
const std::vector<std::string>& BotNicknames();

// The honorary title shown in brackets beside the nickname.
const char* TitleForLevel(int level);

}  // namespace vorlan::server
