/*
 * Lists and buys props through the server's store messages and renders replies for the player.
 * Requests are built with ListRequest and BuyRequest, and answers are read back with
 * ReadStoreReply, which keeps only list and buy replies. StoreLines renders a reply as window
 * lines, ItemIndexOfKey maps an F-key press to an item line, and BuyResultLine turns a buy reply
 * into one chat line.
 */
#include "prop_store.h"

#include "protocol/messages.h"

namespace vorlan::props {
namespace {

constexpr int kFirstKey = 113;  // F2; F1 hides the table
constexpr int kKeys = 5;

// Truncates toward zero through the integer cast: 12.9 gold shows as "12".
std::string Gold(double gold) { return std::to_string(static_cast<int64_t>(gold)); }

}  // namespace

Frame ListRequest() { return EncodeStoreRequest({prop_store::kList, 0}); }

Frame BuyRequest(uint8_t item) { return EncodeStoreRequest({prop_store::kBuy, item}); }

std::optional<StoreReply> ReadStoreReply(const Frame& f) {
  if (!IsType(f, MsgType::PropMessage)) return std::nullopt;
  const StoreReplyMsg m = DecodeStoreReply(f);
  if (m.code != prop_store::kList && m.code != prop_store::kBuy) return std::nullopt;
  StoreReply r;
  r.code = m.code;
  r.status = m.status;
  r.gold = AmountAsDouble(m.gold);
  for (const StoreEntryMsg& e : m.entries) {
    // Entries with an empty name are dropped, so later items move up one line and one key.
    if (e.name.empty()) continue;
    r.items.push_back({e.id, e.owned, e.price, e.name});
  }
  return r;
}

std::vector<std::string> StoreLines(const StoreReply& store) {
  std::vector<std::string> lines = {"道具仓库  金币：" + Gold(store.gold)};
  if (store.status == StoreStatus::kUnavailable) {
    lines.push_back("道具商店暂不开放");
    return lines;
  }
  // Only the first kKeys items get a line and a key; with 7 items, 5 are listed and the footer
  // reads F2-F6.
  for (std::size_t i = 0; i < store.items.size() && i < static_cast<std::size_t>(kKeys); ++i) {
    const StoreItem& item = store.items[i];
    lines.push_back("F" + std::to_string(i + 2) + " " + item.name + "  " +
                    std::to_string(item.price) + "金币  已有" + std::to_string(item.owned));
  }
  lines.push_back("按F2-F" + std::to_string(1 + std::min<int>(kKeys, store.items.size())) +
                  "购买，单击财或Esc关闭");
  return lines;
}

std::optional<int> ItemIndexOfKey(int keyCode) {
  // Maps a key code to an item line, the inverse of the labels above: 115 gives index 2, the line
  // labelled F4 (2 + 2).
  if (keyCode < kFirstKey || keyCode >= kFirstKey + kKeys) return std::nullopt;
  return keyCode - kFirstKey;
}

std::string BuyResultLine(const StoreReply& reply, const std::string& itemName) {
  switch (reply.status) {
    case StoreStatus::kOk:
      return "购买成功：" + itemName + "，剩余金币 " + Gold(reply.gold);
    case StoreStatus::kNoGold:
      return "金币不够，无法购买" + itemName;
    case StoreStatus::kNoSuchItem:
      return "没有这种道具";
    // Any other status, kUnavailable included, gives the closed-store line.
    default: return "道具商店暂不开放";
  }
}

}  // namespace vorlan::props
