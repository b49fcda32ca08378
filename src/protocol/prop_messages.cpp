// The prop store's requests and replies and the prizes of a game.
#include <algorithm>

#include "protocol/messages.h"

namespace vorlan {

Frame EncodeStoreRequest(const StoreRequestMsg& m) {
  Frame f = MakeFrame(MsgType::PropRequest);
  WriteBE16(f, prop_store::kCode, m.code);
  if (m.code == prop_store::kBuy) f[prop_store::kItem] = m.item;
  return f;
}

StoreRequestMsg DecodeStoreRequest(const Frame& f) {
  // Reads the item byte whatever the code is, so a request that is not a buy decodes with the
  // frame's untouched byte there.
  return {ReadBE16(f, prop_store::kCode), f[prop_store::kItem]};
}

Frame EncodeStoreReply(const StoreReplyMsg& m) {
  Frame f = MakeFrame(MsgType::PropMessage);
  WriteBE16(f, prop_store::kCode, m.code);
  f[prop_store::kStatus] = static_cast<uint8_t>(m.status);
  WriteLE64(f, prop_store::kGold, m.gold);
  // Entries past kMaxEntries are dropped, and the count byte, written after the loop, holds only
  // the number actually laid out.
  const std::size_t n = std::min(m.entries.size(), prop_store::kMaxEntries);
  for (std::size_t i = 0; i < n; ++i) {
    const StoreEntryMsg& e = m.entries[i];
    // Entries sit back to back, kEntrySize bytes each; entry 2 starts at kEntries + 2 *
    // kEntrySize, and each field is an offset inside that slot.
    const std::size_t at = prop_store::kEntries + i * prop_store::kEntrySize;
    f[at + prop_store::kEntryId] = e.id;
    f[at + prop_store::kEntryOwned] = e.owned;
    WriteLE32(f, at + prop_store::kEntryPrice, e.price);
    WriteGbkText(f, at + prop_store::kEntryName, prop_store::kEntryNameLen, e.name);
  }
  f[prop_store::kCount] = static_cast<uint8_t>(n);
  return f;
}

StoreReplyMsg DecodeStoreReply(const Frame& f) {
  StoreReplyMsg m;
  m.code = ReadBE16(f, prop_store::kCode);
  m.status = static_cast<StoreStatus>(f[prop_store::kStatus]);
  m.gold = ReadLE64(f, prop_store::kGold);
  // The count is clamped as on encoding, so a frame claiming more entries than the table has room
  // for yields only kMaxEntries of them.
  const std::size_t count = std::min<std::size_t>(f[prop_store::kCount], prop_store::kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = prop_store::kEntries + i * prop_store::kEntrySize;
    StoreEntryMsg e;
    e.id = f[at + prop_store::kEntryId];
    e.owned = f[at + prop_store::kEntryOwned];
    e.price = ReadLE32(f, at + prop_store::kEntryPrice);
    e.name = ReadGbkText(f, at + prop_store::kEntryName, prop_store::kEntryNameLen);
    m.entries.push_back(std::move(e));
  }
  return m;
}

Frame EncodePrizes(const PrizesMsg& m) {
  Frame f = MakeFrame(MsgType::PropScore);
  // Each seat has its own place in three parallel runs: four gold bytes at kGold + 4 * s, one item
  // byte at kItem + s, and a name of kItemNameLen bytes.
  for (std::size_t s = 0; s < kSeats; ++s) {
    WriteLE32(f, prop_prize::kGold + 4 * s, m.gold[s]);
    f[prop_prize::kItem + s] = m.item[s];
    WriteGbkText(f, prop_prize::kItemName + s * prop_prize::kItemNameLen, prop_prize::kItemNameLen,
                 m.itemName[s]);
  }
  return f;
}

PrizesMsg DecodePrizes(const Frame& f) {
  PrizesMsg m;
  for (std::size_t s = 0; s < kSeats; ++s) {
    m.gold[s] = ReadLE32(f, prop_prize::kGold + 4 * s);
    m.item[s] = f[prop_prize::kItem + s];
    m.itemName[s] = ReadGbkText(f, prop_prize::kItemName + s * prop_prize::kItemNameLen, prop_prize::kItemNameLen);
  }
  return m;
}

}  // namespace vorlan
