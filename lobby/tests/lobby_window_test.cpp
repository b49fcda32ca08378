// The lobby window in this process, offscreen: what its buttons send to the
// table window and what the seat form turns into.
#include "lobby/lobby_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>

#include "lobby/server_choice.h"
#include "lobby/tests/fake_client.h"
#include "platform/window_bus.h"
#include "transport/launch_args.h"

namespace vorlan::lobby {
namespace {

using testing::kSecret;
using testing::ReadFile;
using testing::UnixNow;
using testing::WaitFor;

class LobbyWindowTest : public ::testing::Test {
 protected:
  // Puts the fake client and an owner-only secret in a temporary folder; runtime_ is the bus
  // directory passed straight to each LobbyWindow and WindowBus.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    runtime_ = dir_.filePath("run").toStdString();
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    client_ = dir_.filePath("vorlan");
    ASSERT_TRUE(testing::WriteFakeClient(client_, dir_.path(), false));
    secret_ = dir_.filePath("secret");
    QFile s(secret_);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(kSecret);
    s.close();
    ASSERT_TRUE(s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }

  // Options for a window that can sit at once: a valid account, host and port, the test secret and
  // the fake client.
  LobbyOptions Options(const std::string& title = kDefaultLobbyTitle,
                       const std::string& caption = kDefaultTableCaption) {
    LobbyOptions o;
    o.seat.account = "player1";
    o.seat.host = "127.0.0.1";
    o.seat.port = 7300;
    o.seat.lobbyTitle = title;
    o.seat.tableCaption = caption;
    o.secretFile = secret_.toStdString();
    o.clientProgram = client_.toStdString();
    return o;
  }

  template <typename W>
  static W* Find(LobbyWindow& w, const char* name) {
    // Widgets are found by object name; EXPECT_NE reports a missing one, and null is still
    // returned so callers can ASSERT on it.
    W* child = w.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  static QStringList LogLines(LobbyWindow& w) {
    QStringList lines;
    auto* log = Find<QListWidget>(w, "log");
    // A missing log list yields no lines, plus the failed expectation from Find.
    for (int i = 0; log && i < log->count(); ++i) lines << log->item(i)->text();
    return lines;
  }

  bool WaitForClient() {
    // Events are processed between polls, so the window's own work keeps running while the test
    // waits.
    return WaitFor([&] { return !ReadFile(dir_.filePath("pid")).isEmpty(); }, 10000,
                   [] { QApplication::processEvents(); });
  }

  QTemporaryDir dir_;
  std::string runtime_;
  QString client_, secret_;
};

TEST_F(LobbyWindowTest, CommandButtonsReachTheTableWindow) {
  // With the default lobby title the client ignores the caption fields, so the table window is
  // "Vorlan" whatever the caption; only another title makes the caption the window's name.
  struct Case {
    std::string title, caption, tableWindow;
  } cases[] = {
      {"Corvane", "Vorlan", "Vorlan"},
      {"Corvane", "Elsewhere", "Vorlan"},
      {"Lobby B", "Table B", "Table B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " / " + c.caption);
    WindowBus table(runtime_);
    // The table window's name is bound before the lobby window exists.
    ASSERT_GE(table.Bind(c.tableWindow), 0);
    LobbyWindow w(Options(c.title, c.caption), runtime_);
    // Each button's object name is "send" followed by its message number.
    for (uint32_t m : {1125u, 771u, 1024u, 22u}) {
      auto* b = Find<QPushButton>(w, ("send" + std::to_string(m)).c_str());
      ASSERT_NE(b, nullptr);
      b->click();
    }
    // Drain returns the messages in delivery order, which the loop checks against the click order.
    std::vector<WindowMessage> got = table.Drain();
    ASSERT_EQ(got.size(), 4u);
    const uint32_t expected[] = {1125, 771, 1024, 22};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(got[i].message, expected[i]);
      // Each button sends its message with both parameters zero.
      EXPECT_EQ(got[i].wparam, 0u);
      EXPECT_EQ(got[i].lparam, 0u);
    }
  }
}

TEST_F(LobbyWindowTest, CommandWithoutTableWindowIsReportedNotLost) {
  LobbyWindow w(Options(), runtime_);
  Find<QPushButton>(w, "send1125")->click();
  // Nothing bound the table window's name here, so the send must be logged as failing.
  EXPECT_TRUE(LogLines(w).join('\n').contains(QStringLiteral("找不到牌桌窗口")));
}

TEST_F(LobbyWindowTest, SitDownHandsTheFormAsTypedToTheClient) {
  LobbyWindow w(Options(), runtime_);
  // The account is typed with spaces around it and is expected below as "bob", while the password
  // keeps its spaces.
  Find<QLineEdit>(w, "account")->setText(" bob ");
  Find<QLineEdit>(w, "host")->setText("10.0.0.2");
  Find<QSpinBox>(w, "port")->setValue(1234);
  Find<QLineEdit>(w, "room")->setText(QStringLiteral("二号房"));
  // Index 1 of the proxy type box is expected to give proxy type 5.
  Find<QComboBox>(w, "proxyType")->setCurrentIndex(1);
  Find<QLineEdit>(w, "proxyHost")->setText("px.local");
  Find<QSpinBox>(w, "proxyPort")->setValue(1080);
  Find<QLineEdit>(w, "proxyUser")->setText("pu");
  auto* password = Find<QLineEdit>(w, "proxyPassword");
  password->setText(" pass word ");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  Find<QPushButton>(w, "sit")->click();
  ASSERT_TRUE(WaitForClient()) << LogLines(w).join('\n').toStdString();
  // Sit stays disabled while a client runs.
  EXPECT_FALSE(Find<QPushButton>(w, "sit")->isEnabled());

  LaunchError error;
  auto a = ParseLaunchArgs(ReadFile(dir_.filePath("args")).toStdString(), &error);
  ASSERT_TRUE(a) << error.reason;
  EXPECT_EQ(a->accountName, "bob");
  auto key = OpenSessionKey(kSecret, "bob", a->sessionKey);
  ASSERT_TRUE(key) << "a key the server takes";
  EXPECT_TRUE(KeyAgeAcceptable(key->issuedAt, UnixNow(), 120)) << "issued just now";
  EXPECT_EQ(a->serverHost, "10.0.0.2");
  EXPECT_EQ(a->serverPort, 1234);
  EXPECT_EQ(a->roomName, "二号房");
  EXPECT_EQ(a->proxyType, 5);
  EXPECT_EQ(a->proxyHost, "px.local");
  EXPECT_EQ(a->proxyPort, 1080);
  EXPECT_EQ(a->proxyUser, "pu");
  EXPECT_EQ(a->proxyPassword, " pass word ");

  const QString log = LogLines(w).join('\n');
  // Neither the password nor the key may reach the log.
  EXPECT_FALSE(log.contains(QStringLiteral("pass word")));
  EXPECT_FALSE(log.contains(QString::fromStdString(a->sessionKey)));

  const pid_t pid = ReadFile(dir_.filePath("pid")).trimmed().toInt();
  ASSERT_GT(pid, 0);
  // EndClient must have ended the client by the time it returns, since the pid is tested right
  // after with no wait.
  w.EndClient();
  EXPECT_NE(::kill(pid, 0), 0) << "the client is still running";
  EXPECT_TRUE(Find<QPushButton>(w, "sit")->isEnabled());
}

// The nickname goes to the server's admin interface before the client
// starts; without that interface the user is told and sits down anyway.
TEST_F(LobbyWindowTest, SitDownSetsTheNicknameThroughTheAdminInterface) {
  // A stand-in for the admin interface on its own thread, at the server's
  // default (a Unix socket) and on a loopback port: the lobby waits on its
  // socket for the answer.
  for (const bool unixSocket : {true, false}) {
    SCOPED_TRACE(unixSocket ? "socket path" : "loopback port");
    int listener = -1;
    std::string address;
    if (unixSocket) {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un un{};
      un.sun_family = AF_UNIX;
      address = dir_.filePath("admin.sock").toStdString();
      // sun_path must hold the path and its terminating zero.
      ASSERT_LT(address.size(), sizeof un.sun_path);
      std::memcpy(un.sun_path, address.c_str(), address.size() + 1);
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&un), sizeof un), 0);
    } else {
      listener = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof addr;
      // Port 0 lets the system pick a free port; getsockname reads it back for the address.
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
      address = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    ASSERT_EQ(listen(listener, 1), 0);
    std::string received;
    std::thread admin([&] {
      const int c = accept(listener, nullptr, nullptr);
      char buf[256];
      while (received.find('\n') == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        received.append(buf, static_cast<std::size_t>(n));
      }
      // MSG_NOSIGNAL keeps a lobby that has already hung up from raising SIGPIPE in the test.
      send(c, "ok\n", 3, MSG_NOSIGNAL);
      close(c);
    });

    LobbyOptions o = Options();
    o.nickname = "小白龙";
    o.adminAddress = address;
    LobbyWindow w(o, runtime_);
    // Removed so WaitForClient waits for this sit-down's client, not one from the previous loop.
    QFile::remove(dir_.filePath("pid"));
    Find<QPushButton>(w, "sit")->click();
    ASSERT_TRUE(WaitForClient()) << LogLines(w).join('\n').toStdString();
    // Joined before received is read, because the thread writes it.
    admin.join();
    close(listener);
    // The exact line NicknameCommand builds for the account from Options.
    EXPECT_EQ(received, "nick player1 小白龙\n");
    EXPECT_TRUE(LogLines(w).join('\n').contains(QStringLiteral("昵称已设为“小白龙”")))
        << LogLines(w).join('\n').toStdString();
    // Ends the client before the next loop starts another.
    w.EndClient();
  }

  // No admin address this time; the nickname comes from the form field instead of the options.
  LobbyWindow without(Options(), runtime_);
  Find<QLineEdit>(without, "nickname")->setText(QStringLiteral("小白龙"));
  QFile::remove(dir_.filePath("pid"));
  Find<QPushButton>(without, "sit")->click();
  ASSERT_TRUE(WaitForClient());
  // The user is told that no admin address was given, and the client still started.
  EXPECT_TRUE(LogLines(without).join('\n').contains(QStringLiteral("没有指定服务器管理地址")));
  without.EndClient();
}

// With --servers the lobby, not the form, names the server: the first of
// the list, in the account's order, that accepts a connection.
TEST_F(LobbyWindowTest, SitsOnTheFirstServerOfTheListThatAnswers) {
  QTcpServer open;
  // Tries up to 50 ports from 20000 until one can be listened on.
  for (int attempt = 0; attempt < 50 && !open.isListening(); ++attempt) {
    open.listen(QHostAddress::LocalHost, static_cast<quint16>(20000 + attempt * 251));
  }
  ASSERT_TRUE(open.isListening());
  // Bound but not listening: refused at once. Both below 32768, as the
  // client reads ports.
  const int closedFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool bound = false;
  // Searches upward from the open port for one that can be bound, staying under 32768.
  for (int port = open.serverPort() + 1; !bound && port < 32768; ++port) {
    a.sin_port = htons(static_cast<uint16_t>(port));
    bound = ::bind(closedFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ASSERT_TRUE(bound);
  const std::string closed = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  const std::string answering = "127.0.0.1:" + std::to_string(open.serverPort());

  LobbyOptions o = Options();
  o.servers = {closed, answering};
  // An account whose turn starts at the closed one, so it is passed over.
  for (int i = 0; TryOrder(o.servers, o.seat.account).front() != closed; ++i) {
    o.seat.account = "p" + std::to_string(i);
  }
  LobbyWindow w(o, runtime_);
  // With a server list, the host field is disabled.
  EXPECT_FALSE(Find<QLineEdit>(w, "host")->isEnabled()) << "the form does not choose";
  Find<QPushButton>(w, "sit")->click();
  ASSERT_TRUE(WaitForClient()) << LogLines(w).join('\n').toStdString();
  ::close(closedFd);
  LaunchError error;
  auto args = ParseLaunchArgs(ReadFile(dir_.filePath("args")).toStdString(), &error);
  ASSERT_TRUE(args) << error.reason;
  EXPECT_EQ(args->serverHost, "127.0.0.1");
  EXPECT_EQ(args->serverPort, open.serverPort());
  const QString log = LogLines(w).join('\n');
  // Both the passed-over server and the chosen one are logged.
  EXPECT_TRUE(log.contains(QString::fromStdString("服务器 " + closed + " 没有应答")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QString::fromStdString("选定服务器 " + answering)));
  // The chosen port is written back into the form.
  EXPECT_EQ(Find<QSpinBox>(w, "port")->value(), open.serverPort()) << "shown in the form";
  w.EndClient();
}

TEST_F(LobbyWindowTest, RefusesToSitAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(LobbyWindow&, LobbyOptions&)> change;
    const char* logged;
  } cases[] = {
      {"double-byte account",
       [](LobbyWindow& w, LobbyOptions&) {
         // Non-ASCII bytes fail CheckAccount.
         Find<QLineEdit>(w, "account")->setText(QStringLiteral("张三"));
       },
       "账号"},
      {"SOCKS5 without a host",
       [](LobbyWindow& w, LobbyOptions&) {
         // SOCKS5 with a port but no host fails the proxy host check.
         Find<QComboBox>(w, "proxyType")->setCurrentIndex(1);
         Find<QSpinBox>(w, "proxyPort")->setValue(1080);
       },
       "代理地址"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LobbyOptions o = Options();
    LobbyWindow w(o, runtime_);
    // The change is made through the widgets after the window is built.
    c.change(w, o);
    Find<QPushButton>(w, "sit")->click();
    const QString log = LogLines(w).join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("无法入座"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
  }
  // Options the form cannot change: a secret file and a client that are not there.
  struct Missing {
    const char* what;
    void (*change)(LobbyOptions&);
  } missing[] = {
      {"no secret file", [](LobbyOptions& o) { o.secretFile.clear(); }},
      {"unreadable secret file", [](LobbyOptions& o) { o.secretFile += ".gone"; }},
      {"no client program", [](LobbyOptions& o) { o.clientProgram += ".gone"; }},
      {"a store that does not answer",
       [](LobbyOptions& o) { o.storeUri = "postgresql:///none?host=/nonexistent/vorlan"; }},
      {"no server of the list answers", [](LobbyOptions& o) { o.servers = {"127.0.0.1:1"}; }},
  };
  // These change the options before the window is built, since the form cannot reach them; each
  // must still end in a refusal to sit.
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.what);
    LobbyOptions o = Options();
    m.change(o);
    LobbyWindow w(o, runtime_);
    Find<QPushButton>(w, "sit")->click();
    EXPECT_TRUE(LogLines(w).join('\n').contains(QStringLiteral("无法入座")));
  }
  // Pending events run once more so that a client started late would have written its file; none
  // of the cases may leave an args file.
  QApplication::processEvents();
  EXPECT_FALSE(QFile::exists(dir_.filePath("args")));
}

}  // namespace
}  // namespace vorlan::lobby

int main(int argc, char** argv) {
  // Set before the QApplication exists, because it needs a platform plugin to start.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
