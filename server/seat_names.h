// How the players at one table are told apart: no two seats show the same
// name, and the bots there differ from each other in name and portrait.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "server/game_rules.h"
#include "server/player.h"
#include "server/player_store.h"

namespace vorlan::server {

// Gives `bot` a nickname that nobody in `others` shows and a portrait that no
// other bot there wears. `index` picks where in the lists the search starts,
// so bots differ from table to table.
void DressBotForTable(Account& bot, int index, const std::vector<const Account*>& others,
                      const std::vector<const Account*>& otherBots);

// Keeps a human's nickname unless someone in `others` already shows it; then
// the account name (unique on the server), and failing that the account name
// with a seat mark.
void UniqueNameForTable(Account& human, int seat, const std::vector<const Account*>& others);

// Called as `player` takes `seat`: a bot is dressed apart from everyone
// seated, a human keeps their name unless it is taken.
void NameForSeat(Player& player, int seat, const std::array<std::shared_ptr<Player>, kSeats>& seats);

// Stores `nickname` for the account `name`, creating the account (as a first
// login would) when the store has none. False with `error` set when the
// nickname is not valid or the store refuses.
bool StoreNickname(PlayerStore& store, const std::string& name, const std::string& nickname, int64_t startGold,
                   std::string* error);

// Whether a nickname may be stored: non-empty, no control characters, and
// its GBK form fits the 32-byte field of the seat's user info.
bool ValidNickname(const std::string& nickname);

}  // namespace vorlan::server
