// The servers table: rows as servers write them on both engines, and on a
// real PostgreSQL store, servers that list themselves and the lobby's pick
// among them as players sit down, a server stops and a server is killed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "harness.h"
#include "keys/session_key.h"
#include "lobby/server_choice.h"
#include "server/server_registry.h"
#include "store_engines.h"

namespace vorlan::server::testing {
namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A free loopback port the client can dial (it reads ports as 16-bit
// signed numbers, and the kernel's own picks lie above that).
uint16_t FreeClientPort() {
  std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto port = static_cast<uint16_t>(20000 + pick() % 12768);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
  return 0;
}

std::string Local(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// Polls `pick` (the lobby's choice, or an error) until it names `address`.
std::string PickUntil(const std::string& where, const std::string& address, Ms limit) {
  const auto start = std::chrono::steady_clock::now();
  std::string got;
  for (;;) {
    std::string error;
    auto row = lobby::PickFromStore(where, Now(), &error);
    got = row ? row->address : "error: " + error;
    if (got == address || std::chrono::steady_clock::now() - start > limit) return got;
    std::this_thread::sleep_for(Ms(250));
  }
}

class RegistryTest : public StoreEngineTest {
 protected:
  std::unique_ptr<PlayerStore> Server(const std::string& id) {
    auto s = Open();
    if (s) s->setServer(id);
    return s;
  }
};

TEST_P(RegistryTest, EachServerKeepsItsOwnRowAndAStartClearsWhatItsAddressLeft) {
  auto a = Server("a1");
  auto b = Server("b1");
  ASSERT_TRUE(a && b);
  const int64_t now = Now();
  ASSERT_TRUE(a->AnnounceServer({"ignored", "10.0.0.1:7300", 1, 4, 100, now}));
  ASSERT_TRUE(b->AnnounceServer({"", "10.0.0.2:7300", 0, 0, 100, now}));
  ASSERT_TRUE(a->AnnounceServer({"", "10.0.0.1:7300", 2, 9, 100, now + 5}));  // a heartbeat
  std::vector<ServerRow> rows;
  auto reader = Raw();
  ASSERT_TRUE(reader);
  ASSERT_EQ(ReadServerRows(*reader, &rows), SqlStatus::Ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "a1") << "the row is named by the store's server, not by the caller";
  EXPECT_EQ(rows[0].address, "10.0.0.1:7300");
  EXPECT_EQ(rows[0].tables, 2);
  EXPECT_EQ(rows[0].players, 9);
  EXPECT_EQ(rows[0].capacity, 100);
  EXPECT_EQ(rows[0].heartbeat, now + 5);
  EXPECT_EQ(rows[1].id, "b1");

  // A day-old row elsewhere, and b's, which the next run at b's address
  // (b killed) takes over; a's stays.
  ASSERT_EQ(WriteServerRow(*reader, {"gone", "10.0.0.9:7300", 0, 0, 100, now - 90000}),
            SqlStatus::Ok);
  auto b2 = Server("b2");
  ASSERT_TRUE(b2->ClaimServerAddress("10.0.0.2:7300", now));
  ASSERT_TRUE(b2->AnnounceServer({"", "10.0.0.2:7300", 0, 0, 100, now}));
  ASSERT_EQ(ReadServerRows(*reader, &rows), SqlStatus::Ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "a1");
  EXPECT_EQ(rows[1].id, "b2");

  // A clean stop takes only its own row.
  ASSERT_TRUE(a->WithdrawServer());
  ASSERT_EQ(ReadServerRows(*reader, &rows), SqlStatus::Ok);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "b2");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, RegistryTest, ::testing::Values("Sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, RegistryTest, ::testing::Values("Postgres"));

class PostgresRegistry : public PostgresStoreTest {
 protected:
  void SetUp() override {
    PostgresStoreTest::SetUp();
    if (SetUpFailed()) return;
    std::string error;
    raw = OpenPostgres(where, &error);
    ASSERT_TRUE(raw) << error;
  }
  // A server in this process, listening where the client can dial it.
  std::unique_ptr<ServerFixture> StartServer() {
    ServerOptions o = TestOptions();
    o.port = FreeClientPort();
    return std::make_unique<ServerFixture>(o, std::filesystem::path{}, where);
  }
  // The row at `address` once it is there (a server lists itself through
  // its store's queue, just after it starts).
  std::optional<ServerRow> ListedRow(const std::string& address) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<ServerRow> row;
    while (!(row = RowOf(address)) && std::chrono::steady_clock::now() - start < Ms(5000)) {
      std::this_thread::sleep_for(Ms(50));
    }
    return row;
  }
  std::optional<ServerRow> RowOf(const std::string& address) {
    std::vector<ServerRow> rows;
    EXPECT_EQ(ReadServerRows(*raw, &rows), SqlStatus::Ok);
    for (const ServerRow& r : rows) {
      if (r.address == address) return r;
    }
    return std::nullopt;
  }
  std::unique_ptr<SqlDriver> raw;
};

// Heartbeats come every 5 s: a change of load shows within that, and the
// polls allow for a slow machine.
constexpr Ms kHeartbeatWait{8000};

TEST_F(PostgresRegistry, TheLobbySeatsOnTheLeastLoadedLiveServer) {
  auto a = StartServer();
  auto b = StartServer();
  // A dead server's row that would win on load: passed over.
  ASSERT_EQ(WriteServerRow(*raw, {"dead", "127.0.0.1:1", 0, 0, 4096, Now() - 60}), SqlStatus::Ok);

  // Both listed at start, at their --listen address, idle.
  for (uint16_t port : {a->port(), b->port()}) {
    const auto row = ListedRow(Local(port));
    ASSERT_TRUE(row) << port;
    EXPECT_EQ(row->players, 0);
    EXPECT_EQ(row->tables, 0);
    EXPECT_EQ(row->capacity, TestOptions().maxConnections);
    EXPECT_NEAR(static_cast<double>(row->heartbeat), static_cast<double>(Now()), 3.0);
  }
  std::string error;
  const auto first = lobby::PickFromStore(where, Now(), &error);
  ASSERT_TRUE(first) << error;
  ASSERT_NE(first->id, "dead");
  const bool aFirst = first->address == Local(a->port());
  ServerFixture& chosen = aFirst ? *a : *b;
  const std::string other = Local((aFirst ? b : a)->port());

  // A player sits on the chosen one: its next heartbeat says so, and the
  // lobby turns to the other.
  TestClient ann(chosen.port());
  ann.Send(TestClient::LoginFrame("ann"));
  auto reply = ann.Next(Ms(8000));
  ASSERT_TRUE(reply);
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
  EXPECT_EQ(PickUntil(where, other, kHeartbeatWait), other);
  const auto busy = RowOf(first->address);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->players, 1);
  EXPECT_EQ(busy->tables, 1);

  // The idle one stops cleanly: its row goes at once, and the busy one is
  // the lobby's choice again.
  (aFirst ? b : a)->Stop();
  EXPECT_FALSE(RowOf(other));
  EXPECT_EQ(PickUntil(where, first->address, Ms(0)), first->address);
}

TEST_F(PostgresRegistry, AKilledServersRowGoesStaleAndTheLobbyPassesItOver) {
  TempDir dir;
  const uint16_t port = FreeClientPort();
  ServerProgram::Setup setup;
  setup.args = ProgramArgs(dir, {"--db", where, "--listen", Local(port)});
  ServerProgram killed(setup);
  ASSERT_FALSE(killed.Started().empty()) << killed.Errors();
  ASSERT_TRUE(ListedRow(Local(port)));
  auto busy = StartServer();
  TestClient bea(busy->port());
  bea.Send(TestClient::LoginFrame("bea"));
  auto reply = bea.Next(Ms(8000));
  ASSERT_TRUE(reply);
  ASSERT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
  ASSERT_EQ(PickUntil(where, Local(port), kHeartbeatWait), Local(port)) << "the idle one first";

  killed.Signal(SIGKILL);
  ASSERT_TRUE(killed.Wait(Ms(5000)));
  const auto at = std::chrono::steady_clock::now();
  // Left behind, and chosen until it is 15 s past its last heartbeat.
  EXPECT_TRUE(RowOf(Local(port)));
  EXPECT_EQ(PickUntil(where, Local(busy->port()), Ms(40000)), Local(busy->port()));
  const auto waited = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - at);
  EXPECT_GE(waited.count(), 9000) << "not before the lease time (less the 5 s heartbeat)";
  std::printf("the killed server was passed over %lld ms after the kill\n",
              static_cast<long long>(waited.count()));
}

}  // namespace
}  // namespace vorlan::server::testing
