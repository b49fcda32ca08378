// The store as the plug-in sees it: the requests it sends and the listing
// the server answers with, read with every field checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/messages.h"

namespace vorlan::props {

struct StoreItem {
  uint8_t id = 0;
  uint8_t owned = 0;
  uint32_t price = 0;  // gold
  std::string name;
};

struct StoreReply {
  uint16_t code = 0;
  StoreStatus status = StoreStatus::kOk;
  double gold = 0;
  std::vector<StoreItem> items;
};

Frame ListRequest();
Frame BuyRequest(uint8_t item);
// A type-44 store reply, or nullopt for any other frame.
std::optional<StoreReply> ReadStoreReply(const Frame& f);

// The lines of the store window: a heading with the gold, one line per item
// with the key that buys it, and how to close it.
std::vector<std::string> StoreLines(const StoreReply& store);
// The key (F2..F6) that buys item line `index`, or nullopt.
std::optional<int> ItemIndexOfKey(int keyCode);
// What a buy reply says, as one chat line.
std::string BuyResultLine(const StoreReply& reply, const std::string& itemName);

}  // namespace vorlan::props
