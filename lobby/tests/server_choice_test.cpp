// The lobby's choice among servers: which rows of the servers table can
// take a user, which of them is least loaded, and how a plain list is tried.
#include "lobby/server_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vorlan::lobby {
namespace {

// Heartbeats are stored as kNow minus an age, so the lease tests can use exact ages against this
// fixed clock.
constexpr int64_t kNow = 1'800'000'000;

ServerRow Row(const std::string& id, const std::string& address, int64_t players,
              int64_t capacity = 100, int64_t age = 0, int64_t tables = 0) {
  // This brace list follows ServerRow's member order: id, address, tables, players, capacity,
  // heartbeat. Reordering those members would silently change every row built here.
  return {id, address, tables, players, capacity, kNow - age};
}

TEST(ServerChoice, JudgesEachRow) {
  struct Case {
    const char* what;
    ServerRow row;
    RowVerdict verdict;
  };
  // These cases pin the lease: an age of 15 is usable and 16 is stale. A negative age, from a
  // clock running ahead, stays usable. Players equal to capacity counts as full, even at 0 of 0.
  // Staleness is judged before fullness.
  const Case cases[] = {
      {"fresh", Row("a", "10.0.0.1:7300", 3), RowVerdict::Usable},
      {"a heartbeat just within the lease", Row("a", "10.0.0.1:7300", 3, 100, 15),
       RowVerdict::Usable},
      {"a heartbeat older than the lease", Row("a", "10.0.0.1:7300", 3, 100, 16),
       RowVerdict::Stale},
      {"a clock a little ahead", Row("a", "10.0.0.1:7300", 3, 100, -3), RowVerdict::Usable},
      {"as many players as places", Row("a", "10.0.0.1:7300", 100, 100), RowVerdict::Full},
      {"no places", Row("a", "10.0.0.1:7300", 0, 0), RowVerdict::Full},
      {"IPv6 in brackets", Row("a", "[fd00::1]:7300", 0), RowVerdict::Usable},
      {"a port the client cannot read", Row("a", "10.0.0.1:40000", 0), RowVerdict::BadAddress},
      {"no port", Row("a", "10.0.0.1", 0), RowVerdict::BadAddress},
      {"a dollar would split the argument", Row("a", "a$b:7300", 0), RowVerdict::BadAddress},
      {"a blank in the host", Row("a", "a b:7300", 0), RowVerdict::BadAddress},
      {"stale and full: stale first", Row("a", "10.0.0.1:7300", 100, 100, 60), RowVerdict::Stale},
  };
  for (const Case& c : cases) EXPECT_EQ(Judge(c.row, kNow), c.verdict) << c.what;
}

TEST(ServerChoice, PicksTheLeastLoadedUsableRow) {
  struct Case {
    const char* what;
    std::vector<ServerRow> rows;
    const char* chosen;  // id; nullptr: none
  };
  const Case cases[] = {
      {"no rows", {}, nullptr},
      {"fewest players", {Row("a", "h:1", 5), Row("b", "h:2", 2), Row("c", "h:3", 9)}, "b"},
      {"a stale row with none seated is passed over",
       {Row("a", "h:1", 5), Row("dead", "h:2", 0, 100, 20)},
       "a"},
      {"a full row is passed over", {Row("a", "h:1", 10, 10), Row("b", "h:2", 50, 100)}, "b"},
      {"load is a share of the places",
       {Row("small", "h:1", 40, 50), Row("big", "h:2", 100, 1000)},
       "big"},
      {"equal loads: fewer players", {Row("a", "h:1", 20, 200), Row("b", "h:2", 10, 100)}, "b"},
      {"equal players: fewer tables",
       {Row("a", "h:1", 6, 100, 0, 3), Row("b", "h:2", 6, 100, 0, 1)},
       "b"},
      {"all else equal: the smaller address",
       {Row("x", "10.0.0.2:7300", 0), Row("y", "10.0.0.10:7300", 0)},
       "y"},
      {"only unusable rows",
       {Row("stale", "h:1", 0, 100, 99), Row("full", "h:2", 1, 1), Row("bad", "h", 0)},
       nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<ServerRow> got = LeastLoaded(c.rows, kNow);
    if (!c.chosen) {
      EXPECT_FALSE(got) << c.what;
    } else {
      ASSERT_TRUE(got) << c.what;
      EXPECT_EQ(got->id, c.chosen) << c.what;
    }
    // The order the store hands the rows over in does not matter.
    std::vector<ServerRow> reversed(c.rows.rbegin(), c.rows.rend());
    const std::optional<ServerRow> again = LeastLoaded(reversed, kNow);
    EXPECT_EQ(again.has_value(), got.has_value()) << c.what;
    if (got && again) {
      EXPECT_EQ(again->id, got->id) << c.what;
    }
  }
}

TEST(ServerChoice, ReadsAListOfAddressesAndRefusesWhatTheClientCannotDial) {
  std::vector<std::string> list;
  std::string error;
  ASSERT_TRUE(ParseServerList("a.example:7300,10.0.0.2:7301,[::1]:7302", &list, &error));
  EXPECT_EQ(list, (std::vector<std::string>{"a.example:7300", "10.0.0.2:7301", "[::1]:7302"}));
  // Each entry is refused: empty input, an empty item from a trailing or doubled comma, no port,
  // port 0, port 32768, a non-numeric port, an empty host and a blank in the host.
  for (const char* bad :
       {"", "a:7300,", "a:7300,,b:7301", "a", "a:0", "a:32768", "a:x", ":7300", "a b:7300"}) {
    EXPECT_FALSE(ParseServerList(bad, &list, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(ServerChoice, TriesAListRoundFromTheAccountsOwnStart) {
  const std::vector<std::string> servers{"a:1", "b:2", "c:3"};
  std::map<std::string, int> firsts;
  for (int i = 0; i < 300; ++i) {
    const std::string account = "player" + std::to_string(i);
    const std::vector<std::string> order = TryOrder(servers, account);
    ASSERT_EQ(order.size(), servers.size());
    // Every server once, in the list's own cyclic order.
    const auto start = std::find(servers.begin(), servers.end(), order[0]) - servers.begin();
    for (std::size_t k = 0; k < servers.size(); ++k) {
      EXPECT_EQ(order[k], servers[(start + k) % servers.size()]) << account;
    }
    EXPECT_EQ(TryOrder(servers, account), order) << "the same every time";
    ++firsts[order[0]];
  }
  // Accounts spread over all three (each gets about a third).
  for (const std::string& s : servers) EXPECT_GT(firsts[s], 50) << s;
  EXPECT_TRUE(TryOrder({}, "x").empty());
}

}  // namespace
}  // namespace vorlan::lobby
