/*
 * Implements the props plugin that a host table calls by method name through Call. Call unpacks
 * vp_value arguments and routes them to the store, the prize board and the box layout. The store
 * opens and closes on bank-state calls, queues list and buy requests, and redraws its label when a
 * store reply arrives. Everything meant for the host goes onto the bounded outputs_ queue, which
 * the host polls with CheckSendBuff and drains one entry per GetSendBuff call. SetUser's seat bits
 * map prize frames to screen positions, and the pointers handed back by GetBaoInfo, GetScoreInfo
 * and GetSendBuff point into member buffers, so they stay valid only until those buffers are
 * refilled.
 */
#include "prop_plugin.h"

#include <algorithm>
#include <cstring>

#include "box_pictures.h"
#include "protocol/messages.h"

namespace vorlan::props {
namespace {

// Where the store window sits on a 1024 x 768 table, scaled to the layout.
constexpr int kStoreLeft = 312, kStoreTop = 180, kStoreWidth = 400, kLineHeight = 24;
constexpr int32_t kYellow = 0x0000FFFF;  // 0x00BBGGRR
constexpr std::size_t kMaxOutputs = 32;  // a host that never asks does not make us grow

// Every kind from VP_INT8 through VP_BOOL is read as an integer through `i`. A missing index or
// any other kind gives nullopt, and callers pick their own default with value_or.
std::optional<int64_t> Int(const vp_value* args, size_t argc, size_t i) {
  if (i >= argc) return std::nullopt;
  const vp_value& v = args[i];
  if (v.kind < VP_INT8 || v.kind > VP_BOOL) return std::nullopt;
  return v.i;
}

// A missing argument, a non-text kind or null data all give an empty string. The bytes are copied
// with their given length, so no terminator is needed.
std::string Text(const vp_value* args, size_t argc, size_t i) {
  if (i >= argc || args[i].kind != VP_TEXT || !args[i].data) return {};
  return std::string(static_cast<const char*>(args[i].data), args[i].len);
}

void SetBool(vp_value* result, bool value) {
  result->kind = VP_BOOL;
  result->i = value ? 1 : 0;
}

}  // namespace

// Argument counts are checked before any field is touched, so a short call returns
// VP_BAD_ARGUMENTS and leaves `result` unset. Every handled method, including the ignored ones,
// returns VP_OK.
int32_t PropPlugin::Call(const std::string& method, vp_value* args, size_t argc,
                         vp_value* result) {
  if (method == "Initdll") {
    SetBool(result, Initdll(args, argc));
  } else if (method == "GetBaoInfo") {
    if (argc < 9) return VP_BAD_ARGUMENTS;
    GiveBoxInfo(args);
    SetBool(result, true);
  } else if (method == "SetUserinfo") {
    SetUser(args, argc);
    SetBool(result, true);
  } else if (method == "CheckSendBuff") {
    result->kind = VP_INT16;
    // The queue length reported here tells the host how many more GetSendBuff calls will yield an
    // entry.
    result->i = static_cast<int64_t>(outputs_.size());
  } else if (method == "GetSendBuff") {
    if (argc < 6) return VP_BAD_ARGUMENTS;
    GiveOutput(args, argc);
  } else if (method == "Rec_MSG") {
    if (argc < 1 || args[0].kind != VP_BYTES || args[0].len != kFrameSize || !args[0].data) {
      return VP_BAD_ARGUMENTS;
    }
    Frame f{};
    std::memcpy(f.data(), args[0].data, kFrameSize);
    Receive(f);
  } else if (method == "setbankstate") {
    // A missing or non-integer argument becomes -1, which counts as a non-zero state and closes an
    // open store.
    BankState(Int(args, argc, 0).value_or(-1));
  } else if (method == "SetKeyDown") {
    KeyDown(Int(args, argc, 0).value_or(0));
  } else if (method == "GetScoreInfo") {
    if (argc < 3) return VP_BAD_ARGUMENTS;
    GiveScores(args);
    result->kind = VP_INT16;
    result->i = 1;  // the prizes came whole in one frame
  } else if (method == "InitExit") {
    storeOpen_ = false;
    outputs_.clear();
  } else if (method == "initshownext") {
    // A new hand: the last game's prizes are done with.
    if (Int(args, argc, 0).value_or(0) != 0) {
      // Only a non-zero argument clears the prizes, so a call with 0 or no argument keeps the last
      // board.
      prizeGold_.fill(0);
      prizeTexts_.fill({});
      prizeNames_.fill({});
      prizeItems_.fill({});
    }
  } else if (method == "ClearUser") {
    const int64_t p = Int(args, argc, 0).value_or(-1);
    if (p >= 0 && p < 6) {
      nicknames_[p].clear();
      seatBits_[p] = 0;
    }
  } else if (method == "InitShowEnd" ||
             method == "ShowGif" || method == "FixBuffPos" || method == "rec_state" ||
             method == "UpdataMyProp") {
    // Nothing of ours depends on these.
  } else {
    return VP_UNKNOWN_METHOD;
  }
  return VP_OK;
}

bool PropPlugin::Initdll(vp_value* args, size_t argc) {
  account_ = Text(args, argc, 0);
  // Layout 2 shrinks every 1024 x 768 coordinate by 0.78125. For example, kStoreLeft 312 becomes
  // 243 after truncation.
  scale_ = Int(args, argc, 13).value_or(1) == 2 ? 0.78125 : 1.0;
  storeOpen_ = false;
  store_.reset();
  outputs_.clear();
  // Initialisation fails only when no account name arrives, but the store state has already been
  // reset by then.
  return !account_.empty();
}

void PropPlugin::BankState(int64_t state) {
  // State 0 opens a closed store. Any call while the store is open closes it, including state 0,
  // so clicking the bank twice toggles the store.
  if (state == 0 && !storeOpen_) {
    storeOpen_ = true;
    // The placeholder label stays up until a store reply arrives, because Receive redraws the
    // label only then.
    ShowStore({"正在打开道具仓库..."}, 0);
    Send(ListRequest());
  } else if (storeOpen_) {
    // The bank clicked again, or a window over the table: the store closes.
    CloseStore();
  }
}

void PropPlugin::KeyDown(int64_t key) {
  // Keys are ignored until a store reply has been stored. Keys whose index lies past the current
  // item list are also ignored.
  if (!storeOpen_ || !store_) return;
  std::optional<int> index = ItemIndexOfKey(static_cast<int>(key));
  if (!index || *index >= static_cast<int>(store_->items.size())) return;
  // The item name is kept so that Receive can name it in the buy-result chat line, since the reply
  // is matched only by its code.
  pendingItem_ = store_->items[*index].name;
  Send(BuyRequest(store_->items[*index].id));
}

void PropPlugin::Receive(const Frame& f) {
  if (IsType(f, MsgType::PropScore)) {
    TakePrizes(f);
    return;
  }
  std::optional<StoreReply> reply = ReadStoreReply(f);
  if (!reply) return;
  // Any buy reply clears the pending name, so a second reply without a new key press gets an empty
  // name.
  if (reply->code == prop_store::kBuy) {
    Chat(BuyResultLine(*reply, pendingItem_));
    pendingItem_.clear();
  }
  // Every store reply, buy results included, replaces the cached list that KeyDown indexes. The
  // label is redrawn only while the store is open.
  store_ = std::move(reply);
  if (storeOpen_) ShowStore(StoreLines(*store_), 0);
}

void PropPlugin::GiveOutput(vp_value* args, size_t) {
  if (outputs_.empty()) {
    args[3].kind = VP_INT16;
    args[3].i = -1;
    return;
  }
  // The entry is moved into `given_` so that the text, frame and array pointers written into args
  // stay valid until the next GetSendBuff call.
  given_ = std::move(outputs_.front());
  outputs_.pop_front();
  args[1] = vp_value{VP_TEXT, 1, 0, 0, given_.text.data(), given_.text.size()};
  args[2] = vp_value{VP_BYTES, 1, 0, 0, given_.frame.data(), given_.frame.size()};
  args[3] = vp_value{VP_INT16, 1, given_.kind, 0, nullptr, 0};
  args[4] = vp_value{VP_ARRAY_INT32, 1, 0, 0, given_.geometry.data(), given_.geometry.size()};
  args[5] = vp_value{VP_ARRAY_INT32, 1, 0, 0, given_.style.data(), given_.style.size()};
}

void PropPlugin::Send(const Frame& f) {
  // Once 32 entries wait, new frames, chat lines and labels are dropped rather than queued.
  if (outputs_.size() >= kMaxOutputs) return;
  Output o;
  o.kind = 2;
  o.frame.assign(f.begin(), f.end());
  outputs_.push_back(std::move(o));
}

void PropPlugin::Chat(const std::string& line) {
  if (outputs_.size() >= kMaxOutputs) return;
  Output o;
  o.kind = 0;
  o.text = line;
  outputs_.push_back(std::move(o));
}

void PropPlugin::ShowStore(const std::vector<std::string>& lines, int seconds) {
  if (outputs_.size() >= kMaxOutputs) return;
  Output o;
  o.kind = 1;
  for (const std::string& line : lines) o.text += (o.text.empty() ? "" : "\n") + line;
  // One line gives 24 + 8 = 32 pixels of height, which becomes 25 under the 0.78125 scale. The
  // geometry order is width, height, left, top.
  const int height = kLineHeight * static_cast<int>(lines.size()) + 8;
  o.geometry = {static_cast<int32_t>(kStoreWidth * scale_), static_cast<int32_t>(height * scale_),
                static_cast<int32_t>(kStoreLeft * scale_), static_cast<int32_t>(kStoreTop * scale_)};
  // A timed label gets 1000 and its seconds in the first two slots. The font size never drops
  // below 9: 12 * 0.78125 = 9.375, which becomes 9.
  o.style = {seconds > 0 ? 1000 : 0, seconds, static_cast<int32_t>(std::max(9.0, 12 * scale_)),
             kYellow, 0};
  outputs_.push_back(std::move(o));
}

void PropPlugin::CloseStore() {
  // The store is marked closed even when the queue is full and the replacing label is dropped.
  storeOpen_ = false;
  // A label cannot be taken away, only replaced: a short one that goes.
  Output o;
  o.kind = 1;
  o.text = "道具仓库已关闭";
  o.geometry = {static_cast<int32_t>(kStoreWidth * scale_),
                static_cast<int32_t>(kLineHeight * scale_),
                static_cast<int32_t>(kStoreLeft * scale_), static_cast<int32_t>(kStoreTop * scale_)};
  o.style = {100, 1, static_cast<int32_t>(std::max(9.0, 12 * scale_)), kYellow, 0};
  if (outputs_.size() < kMaxOutputs) outputs_.push_back(std::move(o));
}

void PropPlugin::SetUser(vp_value* args, size_t argc) {
  // The screen position comes from argument 3, the nickname from argument 0 and the seat bits from
  // argument 2. Positions outside 0..5 are ignored.
  const int64_t p = Int(args, argc, 3).value_or(-1);
  if (p < 0 || p >= 6) return;
  nicknames_[p] = Text(args, argc, 0);
  seatBits_[p] = static_cast<uint8_t>(Int(args, argc, 2).value_or(0));
}

void PropPlugin::TakePrizes(const Frame& f) {
  const PrizesMsg prizes = DecodePrizes(f);
  for (int seat = 0; seat < 6; ++seat) {
    int p = -1;
    for (int q = 0; q < 6; ++q) {
      // A position matches seat n only if its bits equal exactly 1 << n, so seat 2 needs bits 4.
      // When several positions match, the last one wins.
      if (seatBits_[q] == (1u << seat)) p = q;
    }
    // Positions with no matching seat keep the prizes they held before.
    if (p < 0) continue;
    const double gold = prizes.gold[seat];
    // A zero item id means no item, whatever name the frame carries.
    const std::string item = prizes.item[seat] == 0 ? std::string() : prizes.itemName[seat];
    prizeGold_[p] = gold;
    prizeItems_[p] = item.empty() ? std::string() : "获得道具：" + item;
    // The nickname is shown only when the seat won gold or an item.
    prizeNames_[p] = gold > 0 || !item.empty() ? nicknames_[p] : std::string();
    // Each settlement line ends with the board's text colour in eight
    // decimal digits (blue in the high byte): a dark red.
    constexpr const char* kLineColour = "00000160";
    std::string text;
    // Gold of 150 with no item gives "宝箱奖励：150金币00000160". When there is an item, its line follows
    // after a "|", with its own colour digits.
    if (gold > 0) text = "宝箱奖励：" + std::to_string(static_cast<int64_t>(gold)) + "金币" + kLineColour;
    if (!item.empty()) text += (text.empty() ? "" : "|") + prizeItems_[p] + kLineColour;
    prizeTexts_[p] = text;
  }
}

void PropPlugin::GiveBoxInfo(vp_value* a) {
  auto s = [this](int v) { return static_cast<int32_t>(v * scale_); };
  std::vector<int32_t>& boxes = geometry_[0];
  // The 50 slots hold 25 x positions and then the 25 matching y positions. For m = 7, x is 337 +
  // 140 = 477 and y is 220 + 70 = 290, before scaling.
  boxes.assign(50, 0);
  // Five rows of five, the user's own row first.
  for (int m = 0; m < 25; ++m) {
    boxes[m] = s(337 + 70 * (m % 5));
    boxes[m + 25] = s(220 + 70 * (m / 5));
  }
  geometry_[1] = {s(512), s(330)};
  // Where each screen position sits: x at p, y at p + 6.
  geometry_[2] = {s(512), s(880), s(880), s(512), s(140), s(140),
                  s(600), s(450), s(200), s(90),  s(200), s(450)};
  geometry_[3] = {s(512), s(140)};
  timing_ = {60, 20};
  geometry_[4] = {s(56), s(48)};
  geometry_[5] = {s(40), s(40)};
  // The pictures are drawn at the already scaled sizes, so they match the geometry given to the
  // host.
  closedBox_ = ClosedBoxPng(geometry_[4][0], geometry_[4][1]);
  openedBox_ = OpenedBoxPng(geometry_[5][0], geometry_[5][1]);
  // The arrays are members, so the pointers written into `a` outlive this call.
  auto ints = [](vp_value& v, const std::vector<int32_t>& data) {
    v = vp_value{VP_ARRAY_INT32, 1, 0, 0, data.data(), data.size()};
  };
  ints(a[0], geometry_[0]);
  ints(a[1], geometry_[1]);
  ints(a[2], geometry_[2]);
  ints(a[3], geometry_[3]);
  a[4] = vp_value{VP_ARRAY_INT16, 1, 0, 0, timing_.data(), timing_.size()};
  a[5] = vp_value{VP_PICTURE, 1, 0, 0, closedBox_.data(), closedBox_.size()};
  ints(a[6], geometry_[4]);
  a[7] = vp_value{VP_PICTURE, 1, 0, 0, openedBox_.data(), openedBox_.size()};
  ints(a[8], geometry_[5]);
}

void PropPlugin::GiveScores(vp_value* a) {
  // These pointer arrays point into the prize strings. They stay valid until initshownext or the
  // next prize frame changes those strings.
  textsOut_.clear();
  namesOut_.clear();
  for (const std::string& t : prizeTexts_) textsOut_.push_back(t.c_str());
  for (const std::string& n : prizeNames_) namesOut_.push_back(n.c_str());
  // The names array carries the nicknames first and then the item lines.
  for (const std::string& i : prizeItems_) namesOut_.push_back(i.c_str());
  goldOut_.assign(prizeGold_.begin(), prizeGold_.end());
  a[0] = vp_value{VP_ARRAY_TEXT, 1, 0, 0, textsOut_.data(), textsOut_.size()};
  a[1] = vp_value{VP_ARRAY_DOUBLE, 1, 0, 0, goldOut_.data(), goldOut_.size()};
  a[2] = vp_value{VP_ARRAY_TEXT, 1, 0, 0, namesOut_.data(), namesOut_.size()};
}

}  // namespace vorlan::props
