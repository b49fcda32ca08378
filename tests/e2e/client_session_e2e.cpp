// The real client, offscreen, against a scripted server and a lobby window.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "peer.h"
#include "protocol/messages.h"

namespace vorlan::e2e {
namespace {

// The number the lobby endpoint reports a system command under; the tests check the client's first
// such message by its wparam, 0xF120.
constexpr uint32_t kSysCommand = 0x0112;

// Each test gets a fresh runtime folder with a lobby endpoint in it and its own scripted server; a
// test starts the client itself with Launch once these exist.
class ClientSession : public ::testing::Test {
 protected:
  void SetUp() override {
    base = MakeRuntimeDir();
    lobby = std::make_unique<LobbyEndpoint>(base + "/vorlan", "Corvane");
  }
  // The client process is ended before its folder is removed.
  void TearDown() override {
    client.reset();
    std::filesystem::remove_all(base);
  }
  // Pointing the runtime and state folders into `base` keeps each test's client apart, and the
  // offscreen platform lets it run without a display; its stderr goes to the file Stderr reads.
  void Launch(const std::string& argument) {
    client = std::make_unique<ClientProcess>(
        VORLAN_BIN, argument,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + base, "XDG_STATE_HOME=" + base + "/state",
                                 "QT_QPA_PLATFORM=offscreen"},
        base + "/stderr.txt");
  }
  std::string Stderr() {
    std::ifstream in(base + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Fields are '$'-separated; field 4 is the scripted server's port, and the name and key are the
  // ones the expected login frame is built from.
  std::string Argument() {
    return "alice$k3y$127.0.0.1$" + std::to_string(server.port()) + "$测试房间$0$$0$$$0$$$0$0$";
  }
  // The next posted lobby message (system commands are reported as 0x0112).
  std::optional<WindowMessage> Lobby(int timeoutMs = 5000) { return lobby->Next(timeoutMs); }
  Frame AcceptedLogin() {
    return EncodeLoginReply({LoginResult::kAccepted, 2, 20, ""});
  }
  // Reads frames until one of `type` arrives; other frames are skipped.
  std::optional<Frame> FrameOfType(MsgType type, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      auto f = server.NextFrame(static_cast<int>(left.count()));
      // No frame within the time left, or the connection gone, ends the search at once.
      if (!f) return std::nullopt;
      if (IsType(*f, type)) return f;
    }
    return std::nullopt;
  }

  std::string base;
  ScriptedServer server;
  std::unique_ptr<LobbyEndpoint> lobby;
  std::unique_ptr<ClientProcess> client;
};

// The lobby sees, in order: 0x0112, then 22 and 771 once connected. A 771 query before the login
// reply gets 1126, after it 771. A 1125 query gets 1024. A 1024 sent to the table makes the client
// send a status notice and close, and a 22 makes it connect and log in again.
TEST_F(ClientSession, LogsInKeepsAliveAnswersTheLobbyAndLeaves) {
  Launch(Argument());
  auto restore = Lobby();
  ASSERT_TRUE(restore);
  EXPECT_EQ(restore->message, kSysCommand);
  EXPECT_EQ(restore->wparam, 0xF120u);
  ASSERT_TRUE(server.Accept(5000));
  auto m22 = Lobby();
  auto m771 = Lobby();
  ASSERT_TRUE(m22 && m771);
  EXPECT_EQ(m22->message, 22u);
  EXPECT_EQ(m771->message, 771u);

  auto login = server.NextFrame(5000);
  ASSERT_TRUE(login);
  const Frame expected = *EncodeLogin({false, "alice", "k3y", 0, 0});
  EXPECT_EQ(*login, expected);

  // Still waiting for the reply: the lobby's query is answered with 1126.
  ASSERT_TRUE(lobby->ToTable("Vorlan", 771));
  auto waiting = Lobby();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->message, 1126u);

  ASSERT_TRUE(server.Send(AcceptedLogin()));
  auto accepted = Lobby();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->message, 771u);

  auto k1 = FrameOfType(MsgType::KeepAlive, 7000);
  // Each time is taken when its keep-alive arrives, so `apart` is the gap between two keep-alives,
  // expected at 5 s give or take 0.4 s.
  auto t1 = Clock::now();
  auto k2 = FrameOfType(MsgType::KeepAlive, 7000);
  auto t2 = Clock::now();
  ASSERT_TRUE(k1 && k2);
  double apart = std::chrono::duration<double>(t2 - t1).count();
  EXPECT_NEAR(apart, 5.0, 0.4);

  ASSERT_TRUE(lobby->ToTable("Vorlan", 1125));
  auto idle = Lobby();
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->message, 1024u);

  ASSERT_TRUE(lobby->ToTable("Vorlan", 1024));
  auto leave = FrameOfType(MsgType::TableNotice, 3000);
  ASSERT_TRUE(leave);
  EXPECT_EQ(NoticeKindOf(*leave), notice::kStatus);
  EXPECT_TRUE(server.WaitClosed(3000));

  // The lobby reopens the connection: the client logs in again.
  ASSERT_TRUE(lobby->ToTable("Vorlan", 22));
  ASSERT_TRUE(server.Accept(5000));
  auto again = server.NextFrame(5000);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, expected);
  // A zero-length wait gives no exit status while the process is still alive.
  EXPECT_FALSE(client->Wait(0)) << "the client keeps running";
}

// Other users of the machine read every process's command line; the key and
// the proxy password were there for as long as the table ran.
TEST_F(ClientSession, TheKeyAndTheProxyPasswordLeaveTheCommandLine) {
  Launch("alice$k3y-secret$127.0.0.1$" + std::to_string(server.port()) + "$测试房间$0$$0$$pw-secret$0$$$0$0$");
  ASSERT_TRUE(server.Accept(5000));
  ASSERT_TRUE(server.NextFrame(5000)) << "the login went out with the key";
  // Read only after the login went out, so the client has already used the key by then.
  std::ifstream in("/proc/" + std::to_string(client->pid()) + "/cmdline", std::ios::binary);
  const std::string cmdline(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(cmdline.find("alice$"), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find("k3y-secret"), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find("pw-secret"), std::string::npos) << cmdline;
}

TEST_F(ClientSession, BadArgumentEndsWithOneLineAndNoKey) {
  // A non-numeric port in field 4 should end the client with status 2, a single stderr line naming
  // that field, and the restore message to the lobby still sent.
  Launch("alice$s3cr3t-key$127.0.0.1$notaport$r$");
  auto status = client->Wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 2);
  std::string err = Stderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("field 4"), std::string::npos) << err;
  EXPECT_EQ(err.find("s3cr3t"), std::string::npos) << "the key never shows";
  auto restore = Lobby(2000);
  ASSERT_TRUE(restore);
  EXPECT_EQ(restore->wparam, 0xF120u);
}

TEST_F(ClientSession, SecondInstanceIsRefused) {
  Launch(Argument());
  ASSERT_TRUE(server.Accept(5000));
  // It shares the first client's runtime folder, so it finds the first instance still running and
  // exits with 3.
  ClientProcess second(VORLAN_BIN, Argument(),
                       {"XDG_RUNTIME_DIR=" + base, "QT_QPA_PLATFORM=offscreen"});
  auto status = second.Wait(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
}

}  // namespace
}  // namespace vorlan::e2e
