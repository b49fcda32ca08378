// The prop store's server side: a fixed catalogue, bought with gold, each
// player's items kept in the player store.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "protocol/frame.h"
#include "protocol/game.h"
#include "server/player_store.h"

namespace vorlan::server {

struct ShopAnswer {
  Frame reply{};
  int64_t spent = 0;  // gold taken by a purchase
};

// The answer to a type-45 store request; nullopt for requests that are not
// the store's (the client's other prop requests). A purchase is settlement
// `purchaseId` (unique); it lowers `account.gold` when made. Runs on the
// store's thread, with a copy of the account.
std::optional<ShopAnswer> AnswerShopRequest(PlayerStore& store, Account& account, const Frame& request,
                                            const std::string& purchaseId);

// The "store unavailable" answer to the same request, made without the
// store: for a request whose transaction was lost with the connection.
std::optional<ShopAnswer> ShopUnavailable(const Account& account, const Frame& request);

struct Prize {
  int64_t gold = 0;
  int item = 0;  // 0: none
};

// The prizes of a finished game: gold for every seat that won the game
// (`gameScores` above 0), one to five stakes, and for anyone an item of the
// store with `itemPercent` chances in a hundred. `roll` gives whole numbers
// from 0 to its argument.
std::array<Prize, kSeats> DrawPrizes(const std::array<int64_t, kSeats>& gameScores, int64_t stake,
                                     int itemPercent, const std::function<int(int)>& roll);
// The type-46 frame announcing them.
Frame PrizeFrame(const std::array<Prize, kSeats>& prizes);

}  // namespace vorlan::server
