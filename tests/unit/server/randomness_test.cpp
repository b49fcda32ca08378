// Where the server's chance comes from: deals and hand numbers that no
// earlier output foretells, and repeatable ones only when a test asks.
#include <gtest/gtest.h>

#include <set>

#include "harness.h"
#include "keys/session_key.h"
#include "server/random_source.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

struct FirstDeal {
  uint32_t handNumber = 0;
  std::vector<uint8_t> cards;  // the deal frame's card bytes
  std::string errors;
};

// One player and five bots: the first deal the player is sent.
FirstDeal DealOnce(const std::vector<std::string>& extra) {
  TempDir dir;
  std::vector<std::string> more = {"--bots", "--bot-delay-ms", "1"};
  more.insert(more.end(), extra.begin(), extra.end());
  ServerProgram server({ProgramArgs(dir, more), {}});
  FirstDeal out;
  if (server.port() == 0) {
    out.errors = server.Errors();
    return out;
  }
  TestClient c(server.port());
  c.Send(TestClient::LoginFrame("dee", MintSessionKey(kProgramSecret, "dee")));
  while (auto f = c.Next(Ms(5000))) {
    // Ready again after every frame: the table may open its ready phase
    // only once the bots are seated.
    if ((*f)[3] != static_cast<uint8_t>(MsgType::Deal)) c.Send(ReadyFrame(0));
    if ((*f)[3] == static_cast<uint8_t>(MsgType::Deal)) {
      out.handNumber = ReadLE32(*f, 268);
      out.cards.assign(f->begin() + 16, f->begin() + 16 + 9 * 4);
      break;
    }
  }
  out.errors = server.Errors();
  return out;
}

TEST(Randomness, DealsRepeatOnlyWithASeedAndTheSeedIsWarnedAbout) {
  struct Case {
    std::vector<std::string> options;
    bool repeats;
  } cases[] = {
      {{}, false},
      {{"--seed", "5"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeats ? "seeded" : "system generator");
    const FirstDeal a = DealOnce(c.options), b = DealOnce(c.options);
    ASSERT_NE(a.handNumber, 0u) << a.errors;
    ASSERT_NE(b.handNumber, 0u) << b.errors;
    EXPECT_EQ(a.cards == b.cards, c.repeats);
    EXPECT_EQ(a.handNumber == b.handNumber, c.repeats);
    EXPECT_EQ(a.errors.find("warning: --seed") != std::string::npos, c.repeats) << a.errors;
  }
}

TEST(Randomness, TheSystemSourceNeverRepeatsAndTheSeededOneAlwaysDoes) {
  RandomSource a = RandomSource::System(), b = RandomSource::System();
  std::vector<uint32_t> fromA, fromB;
  // More than one block of numbers, so a refill is crossed.
  for (int i = 0; i < 200; ++i) {
    fromA.push_back(a());
    fromB.push_back(b());
  }
  EXPECT_NE(fromA, fromB);
  EXPECT_GT(std::set<uint32_t>(fromA.begin(), fromA.end()).size(), 190u);
  EXPECT_FALSE(a.seeded());

  RandomSource s = RandomSource::Seeded(12345), t = RandomSource::Seeded(12345);
  std::mt19937 reference(12345);
  for (int i = 0; i < 200; ++i) {
    const uint32_t v = s();
    EXPECT_EQ(v, t());
    EXPECT_EQ(v, reference()) << "a seed gives the same deals as before";
  }
  for (int i = 0; i < 1000; ++i) {
    const int n = a.Between(1000, 999999);
    ASSERT_GE(n, 1000);
    ASSERT_LE(n, 999999);
  }
}

}  // namespace
}  // namespace vorlan::server::testing
