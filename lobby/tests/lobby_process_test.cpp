// Runs the real vorlan-lobby offscreen: system commands on the window bus,
// and the table client it starts and ends. A stand-in client (a shell
// script placed next to a copy of the lobby) records what it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "lobby/session.h"
#include "lobby/tests/fake_client.h"
#include "platform/window_bus.h"
#include "transport/launch_args.h"

namespace {

using vorlan::lobby::testing::kSecret;
using vorlan::lobby::testing::ReadFile;
using vorlan::lobby::testing::UnixNow;
using vorlan::lobby::testing::WaitFor;

class LobbyProcess : public ::testing::Test {
 protected:
  // Builds a private copy of the lobby and a runtime directory inside a temporary folder, so each
  // test has its own window bus and its own client.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    runtime_ = dir_.filePath("xdg");
    // This directory becomes the lobby's XDG_RUNTIME_DIR; it is created owner-only.
    ASSERT_EQ(mkdir(runtime_.toUtf8().constData(), 0700), 0);
    ASSERT_EQ(mkdir(dir_.filePath("bin").toUtf8().constData(), 0700), 0);
    // The lobby starts the client found next to its own executable.
    lobby_ = dir_.filePath("bin/vorlan-lobby");
    // VORLAN_LOBBY_BINARY is a compile-time macro naming the built lobby.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORLAN_LOBBY_BINARY), lobby_));
    secret_ = dir_.filePath("secret");
    QFile s(secret_);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(kSecret);
    s.write("\n");
    s.close();
    // Owner-only permissions; the mint test shows that a secret file others can read is refused.
    ASSERT_TRUE(s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }

  void TearDown() override {
    // Kills whatever a failed assertion left running: the lobby first, then the client by the pid
    // it recorded.
    if (proc_.state() != QProcess::NotRunning) {
      proc_.kill();
      proc_.waitForFinished(3000);
    }
    if (clientPid_ > 0) ::kill(clientPid_, SIGKILL);
  }

  void WriteClient(bool ignoreTerm) {
    // The fake client goes where the lobby looks, bin/vorlan beside the copied lobby, and records
    // into the test folder.
    ASSERT_TRUE(vorlan::lobby::testing::WriteFakeClient(dir_.filePath("bin/vorlan"), dir_.path(),
                                                        ignoreTerm));
  }

  void Start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the lobby open its window without a display, and the runtime directory keeps
    // its bus apart from any other lobby's.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime_);
    proc_.setProcessEnvironment(env);
    // stdout and stderr are kept apart, so SeeOutput reads only the log and the tests can search
    // stderr on its own.
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start(lobby_, args);
    ASSERT_TRUE(proc_.waitForStarted(5000));
  }

  // Collects the lobby's stdout until `text` shows up.
  bool SeeOutput(const QString& text, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      // Output accumulates in out_, so text seen by an earlier call still matches unless the
      // caller clears it.
      out_ += QString::fromUtf8(proc_.readAllStandardOutput());
      if (out_.contains(text)) return true;
      if (deadline.hasExpired()) return false;
      // Waits at most 100 ms for more output, so the deadline is checked often.
      proc_.waitForReadyRead(100);
    }
  }

  // The bus directory the lobby uses under the runtime directory, so the test's WindowBus sees the
  // lobby's windows.
  std::string BusDir() const { return runtime_.toStdString() + "/vorlan"; }

  QTemporaryDir dir_;
  QString runtime_, lobby_, secret_, out_;
  QProcess proc_;
  pid_t clientPid_ = 0;
};

TEST_F(LobbyProcess, AnswersSystemCommandsAndLogsTableMessages) {
  WriteClient(false);
  Start({"--title", "Lobby T"});
  vorlan::WindowBus bus(BusDir());
  // The lobby binds its window under the title given with --title; a message delivered before that
  // would have no target.
  ASSERT_TRUE(WaitFor([&] { return bus.Exists("Lobby T"); })) << "lobby never bound its title";

  struct Step {
    vorlan::WindowMessage m;
    const char* expect;
  } steps[] = {
      {{0x0112, 0xF020, 0}, "大厅窗口已最小化"}, {{0x0112, 0xF120, 0}, "大厅窗口已还原"},
      {{0x0112, 0xF020, 0}, "大厅窗口已最小化"}, {{1127, 0, 0}, "1127 已发牌"},
      {{0x0112, 0xF120, 0}, "大厅窗口已还原"},
  };
  for (const Step& s : steps) {
    // Cleared for each step so an earlier step's line cannot satisfy this one.
    out_.clear();
    ASSERT_TRUE(bus.Deliver("Lobby T", s.m));
    EXPECT_TRUE(SeeOutput(QString::fromUtf8(s.expect))) << s.expect << "\n" << out_.toStdString();
  }
  // Without a table window the lobby's commands go nowhere, and it says so.
  EXPECT_FALSE(bus.Exists("Vorlan"));
}

TEST_F(LobbyProcess, RefusesToSitWithoutSecret) {
  WriteClient(false);
  Start({"--sit"});
  // No --secret-file is given, so sitting must be refused.
  EXPECT_TRUE(SeeOutput(QStringLiteral("无法入座"))) << out_.toStdString();
  // Gives a client that was started anyway time to write its args file before the check.
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(dir_.filePath("args")));
}

// Where the server comes from is checked before any window opens; a URI
// that may hold a password is never echoed.
TEST_F(LobbyProcess, RefusesAServerChoiceItCannotUse) {
  // Each case must make the lobby exit with status 2 and name the problem on stderr: both sources
  // at once, a store that is not a URI, a port above 32767, and an entry without a port.
  struct Case {
    QStringList args;
    const char* says;  // on stderr
  } cases[] = {
      {{"--store", "postgresql:///x", "--servers", "127.0.0.1:7300"}, "exclude each other"},
      {{"--store", "/var/lib/vorlan/players-s3cret.db"}, "postgresql://"},
      {{"--servers", "127.0.0.1:7300,127.0.0.1:40000"}, "127.0.0.1:40000"},
      {{"--servers", "127.0.0.1"}, "--servers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime_);
    p.setProcessEnvironment(env);
    p.start(lobby_, c.args);
    // The lobby has to exit on its own, before any window would keep it running.
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    const std::string err = QString::fromUtf8(p.readAllStandardError()).toStdString();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // The store path holds a password-like word that must not be echoed back.
    EXPECT_EQ(err.find("s3cret"), std::string::npos) << err;
  }
}

// Operators and other lobbies mint keys with the lobby program, with no
// window and no display.
TEST_F(LobbyProcess, MintsKeysTheServerTakesWithoutAWindow) {
  const QString loose = dir_.filePath("loose");
  QFile f(loose);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(kSecret);
  f.close();
  // ReadOther makes the file readable by others, which the lobby must refuse with a chmod hint.
  ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
  // Both spellings of --mint-key, a missing secret file, an account with a space, a 17-byte
  // account and the loose file.
  struct Case {
    QStringList args;
    int status;
    const char* says;  // on stderr
  } cases[] = {
      {{"--mint-key", "alice", "--secret-file", secret_}, 0, ""},
      {{"--secret-file", secret_, "--mint-key=bob.b"}, 0, ""},
      {{"--mint-key", "alice"}, 2, "--secret-file"},
      {{"--mint-key", "a b", "--secret-file", secret_}, 2, "账号"},
      {{"--mint-key", "seventeen-chars-x", "--secret-file", secret_}, 2, "16"},
      {{"--mint-key", "alice", "--secret-file", loose}, 2, "chmod 600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variables at all, minting must not need a window.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(lobby_, c.args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), c.status);
    const std::string out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
    const std::string err = QString::fromUtf8(p.readAllStandardError()).toStdString();
    if (c.status != 0) {
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      // A refused mint prints nothing on stdout.
      EXPECT_EQ(out, "");
      continue;
    }
    // Only the two successful cases reach here; the account is taken from their arguments.
    const std::string account = c.args.contains("alice") ? "alice" : "bob.b";
    // stdout, trimmed, is the key itself; it must open under the same secret and account.
    auto opened = vorlan::OpenSessionKey(kSecret, account, out);
    ASSERT_TRUE(opened) << out << err;
    // The key must have been issued within 120 s of now.
    EXPECT_TRUE(vorlan::KeyAgeAcceptable(opened->issuedAt, UnixNow(), 120));
  }
}

TEST_F(LobbyProcess, StartsClientWithKeyAndEndsItOnClose) {
  struct Case {
    bool stubbornClient;
    // A polite client ends at once; a stubborn one is killed after the
    // lobby's 2 s grace. The bounds part at the grace, with room for a busy
    // machine on the side that a clock can run over.
    qint64 minEndMs, maxEndMs;
  } cases[] = {{false, 0, 1900}, {true, 2000, 8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stubbornClient ? "client ignores terminate" : "client ends on terminate");
    // The pid and args files are removed so the wait below sees only this case's client.
    QFile::remove(dir_.filePath("args"));
    QFile::remove(dir_.filePath("pid"));
    out_.clear();
    WriteClient(c.stubbornClient);
    // No --host is given, so the host checked below is the lobby's own default.
    Start({"--sit", "--account", "alice", "--port", "23456", "--room", "三号房", "--secret-file",
           secret_});
    // The script writes args through a temporary file and a rename before it writes pid, so once
    // pid is there, args is complete.
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(dir_.filePath("pid")).isEmpty(); }))
        << out_.toStdString() << proc_.readAllStandardError().toStdString();
    // Kept in the fixture so TearDown kills the client if an assertion below fails.
    clientPid_ = ReadFile(dir_.filePath("pid")).trimmed().toInt();
    ASSERT_GT(clientPid_, 0);

    const std::string argument = ReadFile(dir_.filePath("args")).toStdString();
    vorlan::LaunchError error;
    auto a = vorlan::ParseLaunchArgs(argument, &error);
    ASSERT_TRUE(a) << error.reason;
    EXPECT_FALSE(a->watchingMode);
    // All fifteen fields of BuildLaunchArgument arrive.
    EXPECT_EQ(a->fieldsRead, 15);
    EXPECT_EQ(a->accountName, "alice");
    auto opened = vorlan::OpenSessionKey(kSecret, "alice", a->sessionKey);
    ASSERT_TRUE(opened) << "a key the server takes";
    EXPECT_TRUE(vorlan::KeyAgeAcceptable(opened->issuedAt, UnixNow(), 120)) << "issued just now";
    EXPECT_EQ(a->serverHost, "127.0.0.1");
    EXPECT_EQ(a->serverPort, 23456);
    EXPECT_EQ(a->roomName, "三号房");
    // The lobby title is the default, so caption fields are off.
    EXPECT_EQ(a->captionMode, 0);
    EXPECT_EQ(a->propSwitch, 0);

    // Waits for the lobby to report the table as started before asking the lobby to end.
    ASSERT_TRUE(SeeOutput(QStringLiteral("牌桌已启动")));
    QElapsedTimer timer;
    timer.start();
    // SIGTERM goes to the lobby itself; it must end the client and then exit normally.
    ASSERT_EQ(::kill(static_cast<pid_t>(proc_.processId()), SIGTERM), 0);
    ASSERT_TRUE(proc_.waitForFinished(10000));
    EXPECT_EQ(proc_.exitStatus(), QProcess::NormalExit);
    EXPECT_GE(timer.elapsed(), c.minEndMs);
    EXPECT_LE(timer.elapsed(), c.maxEndMs);
    // kill with signal 0 only tests whether the pid still exists.
    EXPECT_TRUE(WaitFor([&] { return ::kill(clientPid_, 0) != 0; }, 3000))
        << "the client outlived the lobby";
    // Cleared so TearDown does not signal a pid that may since have been reused.
    clientPid_ = 0;

    out_ += QString::fromUtf8(proc_.readAllStandardOutput());
    const QString err = QString::fromUtf8(proc_.readAllStandardError());
    const QString key = QString::fromStdString(a->sessionKey);
    // The key proves the account to the server, so it must appear on neither stream.
    EXPECT_FALSE(out_.contains(key)) << "the key reached the log";
    EXPECT_FALSE(err.contains(key)) << "the key reached stderr";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The Qt application object exists before any test runs.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
