/*
 * Runs the prop shop: a fixed catalogue, listing replies built from the props an account owns,
 * prize draws for a finished game, and purchases made through PlayerStore::BuyItem. Every shop
 * reply is a full listing carrying a status, so the client sees the current gold and props even
 * when a request fails.
 */
#include "server/prop_shop.h"

#include "protocol/messages.h"

namespace vorlan::server {
namespace {

struct CatalogueItem {
  uint8_t id;
  uint32_t price;
  const char* name;
};

// An id's position here is what DrawPrizes picks by, and its price is what a purchase charges.
constexpr CatalogueItem kCatalogue[] = {
    {1, 100, "小喇叭"},
    {2, 800, "双倍积分卡"},
    {3, 1500, "护身符"},
};

const CatalogueItem* Find(uint8_t id) {
  for (const CatalogueItem& item : kCatalogue) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

Frame Listing(const std::map<int, int>& owned, const Account& account, uint16_t code, StoreStatus status) {
  StoreReplyMsg m;
  m.code = code;
  m.status = status;
  // Negative gold is shown as 0, since the reply's field is unsigned.
  m.gold = static_cast<uint64_t>(std::max<int64_t>(account.gold, 0));
  for (const CatalogueItem& item : kCatalogue) {
    // No more than kMaxEntries items are sent, and counts above 255 are shown as 255.
    if (m.entries.size() == prop_store::kMaxEntries) break;
    auto it = owned.find(item.id);
    const auto count = static_cast<uint8_t>(it == owned.end() ? 0 : std::min(it->second, 255));
    m.entries.push_back({item.id, count, item.price, item.name});
  }
  return EncodeStoreReply(m);
}

Frame Listing(PlayerStore& store, const Account& account, uint16_t code, StoreStatus status) {
  // Items returns an empty map when the query fails, so lost() is checked after the call to tell
  // that apart from owning nothing.
  const std::map<int, int> owned = store.Items(account.name);
  // Without the store, no listing: an empty one would look like lost props.
  return Listing(owned, account, code, store.lost() ? StoreStatus::kUnavailable : status);
}

}  // namespace

std::array<Prize, kSeats> DrawPrizes(const std::array<int64_t, kSeats>& gameScores, int64_t stake,
                                     int itemPercent, const std::function<int(int)>& roll) {
  std::array<Prize, kSeats> prizes{};
  constexpr int kItems = static_cast<int>(std::size(kCatalogue));
  for (int s = 0; s < kSeats; ++s) {
    // Only seats with a positive game score win gold: a multiple of the stake, one more than the
    // roll.
    if (gameScores[s] > 0) prizes[s].gold = stake * (1 + roll(4));
    // The item draw is separate from the gold, so a seat that lost can still win a prop.
    if (roll(99) < itemPercent) prizes[s].item = kCatalogue[roll(kItems - 1)].id;
  }
  return prizes;
}

Frame PrizeFrame(const std::array<Prize, kSeats>& prizes) {
  PrizesMsg m;
  for (int s = 0; s < kSeats; ++s) {
    m.gold[s] = static_cast<uint32_t>(std::clamp<int64_t>(prizes[s].gold, 0, 0x7FFFFFFF));
    // A seat with no prize item, whose item is 0, matches no catalogue entry and keeps its empty
    // slot.
    const CatalogueItem* item = Find(static_cast<uint8_t>(prizes[s].item));
    if (!item) continue;
    m.item[s] = item->id;
    m.itemName[s] = item->name;
  }
  return EncodePrizes(m);
}

std::optional<ShopAnswer> AnswerShopRequest(PlayerStore& store, Account& account, const Frame& request,
                                            const std::string& purchaseId) {
  const StoreRequestMsg asked = DecodeStoreRequest(request);
  const uint16_t code = asked.code;
  if (code == prop_store::kList) return ShopAnswer{Listing(store, account, code, StoreStatus::kOk)};
  // Codes other than list and buy are left to the caller.
  if (code != prop_store::kBuy) return std::nullopt;
  const CatalogueItem* item = Find(asked.item);
  if (!item) return ShopAnswer{Listing(store, account, code, StoreStatus::kNoSuchItem)};
  // The check against the in-memory gold answers early; BuyItem checks again against the store's
  // own balance.
  if (account.gold < item->price) return ShopAnswer{Listing(store, account, code, StoreStatus::kNoGold)};
  if (!store.BuyItem(purchaseId, account, item->id, item->price)) {
    return ShopAnswer{Listing(store, account, code, StoreStatus::kUnavailable)};
  }
  // The price charged goes back as the answer's second member.
  return ShopAnswer{Listing(store, account, code, StoreStatus::kOk), item->price};
}

std::optional<ShopAnswer> ShopUnavailable(const Account& account, const Frame& request) {
  const uint16_t code = DecodeStoreRequest(request).code;
  if (code != prop_store::kList && code != prop_store::kBuy) return std::nullopt;
  // The listing is built from an empty map with no store call, and its status tells the client the
  // props are not really gone.
  return ShopAnswer{Listing({}, account, code, StoreStatus::kUnavailable)};
}

}  // namespace vorlan::server
