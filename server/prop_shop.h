// The prop store's server side: a fixed catalogue, bought with gold, each
// player's items kept in the player store.
#pragma once

#include <optional>

#include "protocol/frame.h"
#include "server/player_store.h"

namespace vorlan::server {

struct ShopAnswer {
  Frame reply{};
  int64_t spent = 0;  // gold taken by a purchase
};

// The answer to a type-45 store request; nullopt for requests that are not
// the store's (the client's other prop requests).
std::optional<ShopAnswer> AnswerShopRequest(PlayerStore& store, Account& account,
                                            const Frame& request);

}  // namespace vorlan::server
