// The prop store end to end: the real client with the reference plug-in
// beside it, vorlan-server with bots, the store opened by the bank and an
// item bought with F2.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "protocol/messages.h"

namespace vorlan::e2e {
namespace {

class PropStore : public ServerTableTest {
 protected:
  // Asks until `done` holds for the answer, or `limit` passes.
  std::string WaitFor(const std::string& question, const std::function<bool(const std::string&)>& done,
                      std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    std::string answer;
    while (Clock::now() < end) {
      answer = control->Ask(question);
      if (done(answer)) return answer;
      std::this_thread::sleep_for(100ms);
    }
    return answer;
  }
  // Gold in the server's store replies, in order.
  std::vector<double> StoreGold(uint16_t code) {
    std::vector<double> out;
    for (const Relay::Seen& s : relay->Frames()) {
      if (!s.toClient || !IsType(s.frame, MsgType::PropMessage)) continue;
      const StoreReplyMsg reply = DecodeStoreReply(s.frame);
      if (reply.code == code) out.push_back(AmountAsDouble(reply.gold));
    }
    return out;
  }
};

TEST_F(PropStore, TheBankOpensTheStoreAndF2BuysTheFirstItem) {
  propSwitch = "1";
  Start({"--bot-delay-ms", "200", "--ready-seconds", "1"});
  auto seated = [&] {
    auto s = control->State();
    return s && s->own != 0;
  };
  for (int i = 0; i < 100 && !seated(); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(seated()) << ReadFile(base + "/client.err");

  auto hasItems = [](const std::string& c) { return c.find("F2 小喇叭") != std::string::npos; };
  std::string store, clickAnswer;
  for (int attempt = 0; attempt < 3 && !hasItems(store); ++attempt) {
    clickAnswer = control->Ask("click Bank 0 left");
    store = WaitFor("caption Table LbProp 0", hasItems, 5s);
  }
  int requests = 0;
  for (const Relay::Seen& s : relay->Frames()) {
    if (!s.toClient && IsType(s.frame, MsgType::PropRequest)) ++requests;
  }
  ASSERT_TRUE(hasItems(store)) << "click: " << clickAnswer << "\nlabel: " << store << "\nrequests sent: " << requests
                               << ", replies: " << StoreGold(prop_store::kList).size() << "\n"
                               << ReadFile(base + "/client.err");
  EXPECT_NE(store.find("道具仓库  金币："), std::string::npos) << store;

  control->Ask("key Table 113");
  const std::string ticker = WaitFor(
      "lines Table Sysmsg 1",
      [](const std::string& l) { return l.find("购买成功：小喇叭") != std::string::npos; }, 10s);
  EXPECT_NE(ticker.find("购买成功：小喇叭"), std::string::npos) << ticker;

  // The server took exactly the price.
  const std::vector<double> listed = StoreGold(prop_store::kList);
  const std::vector<double> bought = StoreGold(prop_store::kBuy);
  ASSERT_FALSE(listed.empty());
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(listed.back() - bought[0], 100);
}

}  // namespace
}  // namespace vorlan::e2e
