// One hand at the installed service, from the installed programs. The lobby
// started through /usr/bin/vorlan-lobby seats a player at the service with a
// key made from the service's secret and starts the client from its own
// folder; the client finds its sound module, its word list and its table, and
// plays a whole hand against the service's bots. Run by install_test.sh
// after it has installed the packages and started the service; on its own it
// skips.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/harness.h"

namespace vorlan::e2e {
namespace {

constexpr const char* kInstalledLobby = "/usr/bin/vorlan-lobby";
constexpr const char* kInstalledClient = "/usr/lib/vorlan/bin/vorlan";

// What a command prints on its standard output.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The pid of a running process whose program file is `exe`, or -1.
pid_t FindProcess(const std::string& exe) {
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  pid_t found = -1;
  while (dirent* e = readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::error_code ec;
    if (std::filesystem::read_symlink("/proc/" + std::string(e->d_name) + "/exe", ec) == exe) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

// One line to the admin socket, its one-line answer back.
std::string AskAdmin(const std::string& path, const std::string& line) {
  Control door;
  if (!door.Connect(path, 5s)) return "no connection to " + path;
  return door.Ask(line);
}

class InstalledPackages : public ::testing::Test {
 protected:
  void SetUp() override {
    port = Env("VORLAN_INSTALLED_PORT");
    secret = Env("VORLAN_INSTALLED_SECRET");
    admin = Env("VORLAN_INSTALLED_ADMIN");
    if (port.empty() || secret.empty() || admin.empty()) {
      GTEST_SKIP() << "run by tests/package/install_test.sh, with the packages installed";
    }
    base = MakeRuntimeDir();
  }
  void TearDown() override {
    control.reset();
    lobby.reset();
    relay.reset();
    if (!HasFailure() && !base.empty()) std::filesystem::remove_all(base);
  }
  template <typename Probe>
  bool WaitFor(Probe probe, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (probe()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return probe();
  }

  std::string port, secret, admin, base;
  std::unique_ptr<Relay> relay;
  std::unique_ptr<Process> lobby;
  std::unique_ptr<Control> control;
};

TEST_F(InstalledPackages, TheLobbySeatsAPlayerWhoPlaysAHandAgainstTheServicesBots) {
  relay = std::make_unique<Relay>(static_cast<uint16_t>(std::stoi(port)));
  ASSERT_NE(relay->port(), 0);
  const std::string controlPath = base + "/control.sock";
  lobby = std::make_unique<Process>(
      std::vector<std::string>{kInstalledLobby, "--sit", "--host", "127.0.0.1", "--port",
                               std::to_string(relay->port()), "--secret-file", secret, "--account",
                               "pkgtest"},
      std::vector<std::string>{"XDG_RUNTIME_DIR=" + base, "XDG_STATE_HOME=" + base + "/state",
                               "HOME=" + base, "QT_QPA_PLATFORM=offscreen",
                               "VORLAN_TEST_CONTROL=" + controlPath},
      base + "/lobby.out", base + "/lobby.err");
  control = std::make_unique<Control>();
  ASSERT_TRUE(control->Connect(controlPath, 20s)) << ReadFile(base + "/lobby.err");

  // The lobby found the client beside its own program file, not beside the link.
  const pid_t client = FindProcess(kInstalledClient);
  ASSERT_GT(client, 0) << "no process runs " << kInstalledClient;
  ASSERT_TRUE(WaitFor(
      [&] {
        auto s = control->State();
        return s && s->own != 0;
      },
      20s))
      << ReadFile(base + "/lobby.err");
  // The sound module loads from the client's folder once the table is shown.
  EXPECT_TRUE(WaitFor(
      [&] {
        return ReadFile("/proc/" + std::to_string(client) + "/maps")
                   .find("/usr/lib/vorlan/bin/libvorlan-sound.so") != std::string::npos;
      },
      10s));
  // The web panes' module is installed beside it. The program itself starts
  // without Qt Network: only the web module, loaded with a page, brings it.
  EXPECT_TRUE(std::filesystem::exists("/usr/lib/vorlan/bin/libvorlan-web.so"));
  const std::string libraries = CommandOutput(std::string("ldd ") + kInstalledClient);
  EXPECT_NE(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libQt6Network"), std::string::npos) << libraries;
  // The sound module needs no Qt, and the package's dependencies brought
  // every library it does need (PulseAudio's client library).
  const std::string soundLibraries = CommandOutput("ldd /usr/lib/vorlan/bin/libvorlan-sound.so");
  EXPECT_NE(soundLibraries.find("libpulse.so"), std::string::npos) << soundLibraries;
  EXPECT_EQ(soundLibraries.find("libQt6"), std::string::npos) << soundLibraries;
  EXPECT_EQ(soundLibraries.find("not found"), std::string::npos) << soundLibraries;
  // The admin door is where the service's documentation puts it.
  const std::string counts = AskAdmin(admin, "list");
  int tables = 0, online = 0;
  EXPECT_EQ(std::sscanf(counts.c_str(), "tables %d online %d", &tables, &online), 2) << counts;
  EXPECT_GE(tables, 1) << counts;
  EXPECT_GE(online, 1) << counts;

  // The word list came from /usr/share/vorlan/common through the client's
  // folder: a listed word is taken out of the user's own line.
  ASSERT_EQ(control->Ask("type Table Chat 你好王八"), "ok");
  ASSERT_EQ(control->Ask("key Table 13"), "ok");
  std::string history;
  EXPECT_TRUE(WaitFor(
      [&] {
        history = control->Ask("lines Talk Text1 0");
        return history.find("你说道： 你好") != std::string::npos;
      },
      10s))
      << history;
  EXPECT_EQ(history.find("王八"), std::string::npos) << history;

  const HandOutcome hand = PlayHandOut(
      *control, *relay, 240s, [](const ServerView&) { return true; }, base + "/lobby.err");
  EXPECT_TRUE(hand.view.over);
  EXPECT_EQ(hand.view.results, 6);
  EXPECT_GT(hand.turns, 0) << "the user never had a turn";
  EXPECT_EQ(hand.view.ownPlays, hand.view.ownPlaysReported) << "a play the server did not report";
}

}  // namespace
}  // namespace vorlan::e2e
