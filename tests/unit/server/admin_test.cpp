// The admin interface's door: where it may listen, who can open it, and the
// limits that keep its connections from wearing the server down; and the
// checks `nick` makes before it stores anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "harness.h"
#include "server/admin_door.h"
#include "server/player_store.h"
#include "keys/session_key.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

TEST(AdminDoor, ListensOnlyWhereNoStrangerCanReachIt) {
  struct Case {
    const char* admin;
    bool starts;
  } cases[] = {
      {"0.0.0.0:0", false},   {"[::]:0", false},       {"192.0.2.7:0", false}, {"example.com:0", false},
      {"127.0.0.1", false},   {"127.0.0.1:x", false},  {"127.0.0.1:0", true},  {"127.0.0.2:0", true},
      {"off", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.admin);
    TempDir dir;
    ServerProgram server({ProgramArgs(dir, {"--admin", c.admin}), {}});
    // A server that starts must report a game port. "off" also leaves the admin address empty.
    if (c.starts) {
      EXPECT_NE(server.port(), 0) << server.Errors();
      if (std::string(c.admin) == "off") {
        EXPECT_EQ(server.admin(), "");
      }
    } else {
      // A refused value ends the program with status 2 before any start line is printed, and the
      // error text must name the flag.
      EXPECT_EQ(server.Wait(Ms(5000)), 2);
      EXPECT_EQ(server.Started(Ms(0)), "");
      EXPECT_NE(server.Errors().find("--admin"), std::string::npos) << server.Errors();
    }
  }
}

TEST(AdminDoor, ByDefaultIsASocketOnlyTheServersUserCanOpen) {
  TempDir dir;
  // Pointing XDG_RUNTIME_DIR at the temp dir puts the default socket in a folder the test can
  // inspect.
  ServerProgram server({ProgramArgs(dir), {"XDG_RUNTIME_DIR=" + dir.path.string()}});
  ASSERT_NE(server.port(), 0) << server.Errors();
  const std::string socket = server.admin();
  const auto folder = dir.path / "vorlan-server";
  // The socket name comes from the game port. A server on port 7300 would use
  // <dir>/vorlan-server/admin-7300.sock.
  EXPECT_EQ(socket, (folder / ("admin-" + std::to_string(server.port()) + ".sock")).string());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The folder must be private to the effective user (0700), and the socket itself must be 0600.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  ASSERT_EQ(::stat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A fresh server answers list with every count at zero.
  EXPECT_EQ(AdminCommand(socket, "list"), "tables 0 online 0 connections 0");
  server.Wait(Ms(0));
}

TEST(AdminDoor, ARuntimeFolderOthersMayEnterIsRefused) {
  TempDir dir;
  // The folder is created ahead of the server and opened to group and others (0755). The server
  // must then stop with status 1, unlike the 2 used for a rejected flag.
  std::filesystem::create_directories(dir.path / "vorlan-server");
  ::chmod((dir.path / "vorlan-server").c_str(), 0755);
  ServerProgram server({ProgramArgs(dir), {"XDG_RUNTIME_DIR=" + dir.path.string()}});
  EXPECT_EQ(server.Wait(Ms(5000)), 1);
  EXPECT_NE(server.Errors().find("open to other users"), std::string::npos) << server.Errors();
}

// Idle admin connections once took every descriptor the server had, and a
// login then went unanswered.
TEST(AdminDoor, IdleAdminConnectionsCannotStarveTheGameListener) {
  TempDir dir;
  // The 140 admin connections below outnumber the 128 passed here.
  ServerProgram server({ProgramArgs(dir), {"XDG_RUNTIME_DIR=" + dir.path.string()}, 128});
  ASSERT_NE(server.port(), 0) << server.Errors();
  asio::io_context io;
  std::vector<std::unique_ptr<asio::local::stream_protocol::socket>> idle;
  for (int i = 0; i < 140; ++i) {
    auto s = std::make_unique<asio::local::stream_protocol::socket>(io);
    asio::error_code ec;
    // Connect errors go into ec and are ignored, since later connects may fail. Each socket is
    // kept in idle so its connection stays open.
    s->connect(asio::local::stream_protocol::endpoint(server.admin()), ec);
    idle.push_back(std::move(s));
  }
  // Even with the admin side flooded, a game login must be accepted within 5 s.
  TestClient player(server.port());
  player.Send(TestClient::LoginFrame("late", MintSessionKey(kProgramSecret, "late")));
  auto reply = player.Next(Ms(5000));
  ASSERT_TRUE(reply) << "the login was answered";
  EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
}

// An AdminDoor of its own, with short limits, on a socket in a temp folder.
struct DoorFixture {
  // The handler answers every line with "echo " plus the line, so tests can see exactly which line
  // the door passed on.
  explicit DoorFixture(AdminLimits limits)
      : door(io, [](const std::string& line, const AdminDoor::Reply& reply) { reply("echo " + line); },
             [](const std::string&) {}, limits) {
    std::string error;
    AdminAddress a;
    a.kind = AdminAddress::Kind::Unix;
    a.path = (dir.path / "door.sock").string();
    // Throwing makes the test fail at once instead of running against a door that is not
    // listening.
    if (!door.Open(a, &error)) throw std::runtime_error(error);
    // The door runs on its own thread so the test thread can use blocking client sockets.
    thread = std::thread([this] { io.run(); });
  }
  ~DoorFixture() {
    // Close and stop are posted so the door is only touched from the thread running io. The join
    // waits until that has happened.
    asio::post(io, [this] {
      door.Close();
      io.stop();
    });
    thread.join();
  }
  std::string path() const { return (dir.path / "door.sock").string(); }
  // Sends `text` on a new connection; what comes back before the close.
  std::string Exchange(const std::string& text, bool* closed = nullptr) {
    asio::io_context client;
    asio::local::stream_protocol::socket s(client);
    s.connect(asio::local::stream_protocol::endpoint(path()));
    asio::error_code ec;
    // An empty text sends nothing, which tests a connection that stays silent.
    if (!text.empty()) asio::write(s, asio::buffer(text), ec);
    std::string got;
    char buf[256];
    // Reading goes on until an error, because that is the only way the door's close shows up here.
    for (;;) {
      const std::size_t n = s.read_some(asio::buffer(buf), ec);
      if (ec) break;
      got.append(buf, n);
    }
    // Only eof or connection_reset count as a close by the door.
    if (closed) *closed = ec == asio::error::eof || ec == asio::error::connection_reset;
    return got;
  }

  // dir and io are declared before door because the constructor uses both. Members are destroyed
  // in reverse, so door goes before io.
  TempDir dir;
  asio::io_context io;
  AdminDoor door;
  std::thread thread;
};

TEST(AdminDoor, ALineMustBeShortAndComeSoon) {
  // The cases bear out 64 bytes as the longest line accepted and 300 ms as the wait for a line. At
  // most 2 connections are allowed.
  DoorFixture f({64, Ms(300), 2});
  struct Case {
    std::string sent;
    std::string answer;
  } cases[] = {
      {"list\n", "echo list\n"},
      {"list\r\n", "echo list\n"},
      {std::string(64, 'x') + "\n", "echo " + std::string(64, 'x') + "\n"},
      {std::string(65, 'x') + "\n", "error: line too long\n"},
      {std::string(3000, 'x'), "error: line too long\n"},
      {"no end of line", ""},  // closed when the time is up
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.substr(0, 20));
    bool closed = false;
    EXPECT_EQ(f.Exchange(c.sent, &closed), c.answer);
    // Every case, answered or not, ends with the door closing the connection. That includes a CRLF
    // line, a 3000-byte run with no newline (refused for length without waiting) and a silent
    // connection.
    EXPECT_TRUE(closed);
  }
}

TEST(AdminDoor, OnlyAFewConnectionsAreOpenAtOnce) {
  // A 2000 ms wait keeps the held connections from being dropped as idle during the test.
  DoorFixture f({64, Ms(2000), 2});
  asio::io_context client;
  std::vector<std::unique_ptr<asio::local::stream_protocol::socket>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<asio::local::stream_protocol::socket>(client));
    held.back()->connect(asio::local::stream_protocol::endpoint(f.path()));
  }
  // Past the cap a connection is closed unanswered; once the held ones are
  // gone, commands are answered again.
  for (int i = 0; i < 50 && f.door.openConnections() < 2; ++i) std::this_thread::sleep_for(Ms(10));
  bool closed = false;
  EXPECT_EQ(f.Exchange("list\n", &closed), "");
  EXPECT_TRUE(closed);
  held.clear();
  std::string answer;
  // The door frees slots only once it notices the held sockets closing, so this retries for up to
  // 100 × 20 ms.
  for (int i = 0; i < 100 && answer.empty(); ++i) {
    answer = f.Exchange("list\n");
    if (answer.empty()) std::this_thread::sleep_for(Ms(20));
  }
  EXPECT_EQ(answer, "echo list\n");
}

TEST(AdminCommands, NickChecksTheAccountAndTheNameBeforeStoringAnything) {
  // The cases bear out these rules. An account may have at most 16 characters and no '#' or '/'. A
  // nickname must be non-empty, free of control bytes and valid UTF-8, representable in GBK, and
  // at most 32 encoded bytes.
  ServerFixture server(TestOptions());
  struct Case {
    std::string account;
    std::string nickname;
    bool ok;
  } cases[] = {
      {"alice", "小白龙", true},
      {std::string(1000, 'a'), "x", false},
      {"seventeen-chars-x", "x", false},
      {"sixteen-chars-xx", "x", true},
      {"bot#1", "x", false},
      {"a/b", "x", false},
      {"bob", "一二三四五六七八九十一二三四五六", true},     // 32 GBK bytes
      {"carl", "一二三四五六七八九十一二三四五六七", false}, // 34
      {"dora", "bell\x07", false},
      {"erin", "del\x7f", false},
      {"fay", "bad\xff utf-8", false},
      {"gil", "emoji 😀", false},
      {"hal", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.substr(0, 20) + " " + c.nickname);
    const std::string answer = AdminCommand(server.admin(), "nick " + c.account + " " + c.nickname);
    EXPECT_EQ(answer == "ok", c.ok) << answer;
  }
  // Stopping the server first lets the test open the player store directly.
  server.Stop();
  std::string error;
  auto store = PlayerStore::Open(server.dbPath(), &error);
  ASSERT_TRUE(store) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.substr(0, 20));
    auto found = store->Find(c.account);
    // A refused nick command must leave no account behind, and an accepted one must store the
    // exact nickname.
    EXPECT_EQ(found.has_value(), c.ok) << "an account is created only with a valid nickname";
    if (found) {
      EXPECT_EQ(found->nickname, c.nickname);
    }
  }
}

}  // namespace
}  // namespace vorlan::server::testing
