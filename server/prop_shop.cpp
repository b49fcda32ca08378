#include "server/prop_shop.h"

#include "protocol/messages.h"

namespace vorlan::server {
namespace {

struct CatalogueItem {
  uint8_t id;
  uint32_t price;
  const char* name;
};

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

Frame Listing(PlayerStore& store, const Account& account, uint16_t code, uint8_t status) {
  Frame f = MakeFrame(MsgType::PropMessage);
  WriteBE16(f, prop_store::kCode, code);
  f[prop_store::kStatus] = status;
  WriteLE64(f, prop_store::kGold, static_cast<uint64_t>(std::max<int64_t>(account.gold, 0)));
  const std::map<int, int> owned = store.Items(account.name);
  std::size_t i = 0;
  for (const CatalogueItem& item : kCatalogue) {
    if (i == prop_store::kMaxEntries) break;
    const std::size_t at = prop_store::kEntries + i++ * prop_store::kEntrySize;
    f[at + prop_store::kEntryId] = item.id;
    auto it = owned.find(item.id);
    f[at + prop_store::kEntryOwned] =
        static_cast<uint8_t>(it == owned.end() ? 0 : std::min(it->second, 255));
    WriteLE32(f, at + prop_store::kEntryPrice, item.price);
    WriteGbkText(f, at + prop_store::kEntryName, prop_store::kEntryNameLen, item.name);
  }
  f[prop_store::kCount] = static_cast<uint8_t>(i);
  return f;
}

}  // namespace

std::optional<ShopAnswer> AnswerShopRequest(PlayerStore& store, Account& account,
                                            const Frame& request) {
  const uint16_t code = ReadBE16(request, prop_store::kCode);
  if (code == prop_store::kList) return ShopAnswer{Listing(store, account, code, prop_store::kOk)};
  if (code != prop_store::kBuy) return std::nullopt;
  const CatalogueItem* item = Find(request[prop_store::kItem]);
  if (!item) return ShopAnswer{Listing(store, account, code, prop_store::kNoSuchItem)};
  if (account.gold < item->price) return ShopAnswer{Listing(store, account, code, prop_store::kNoGold)};
  if (!store.BuyItem(account, item->id, item->price)) {
    return ShopAnswer{Listing(store, account, code, prop_store::kUnavailable)};
  }
  return ShopAnswer{Listing(store, account, code, prop_store::kOk), item->price};
}

}  // namespace vorlan::server
