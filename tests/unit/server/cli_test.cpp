// The vorlan-server program itself: its command line and a login against it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <sys/stat.h>
#include <regex>

#include "harness.h"
#include "keys/session_key.h"
#include "server/server_name.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

// Starts the program with `args`; its standard output is readable from `out`.
pid_t Spawn(const std::vector<std::string>& args, int* out) {
  // The child's standard output becomes the pipe's write end, and the parent keeps the read end.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  // In the child, _exit(127) runs only if execv fails. This keeps the forked copy of the test
  // process from running on.
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    // execv wants char* entries. argv[0] is the binary path, and the list must end with nullptr.
    std::vector<char*> argv{const_cast<char*>(VORLAN_SERVER_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VORLAN_SERVER_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  *out = fds[0];
  return pid;
}

// Reading byte by byte consumes nothing past the newline. End-of-file or an error returns whatever
// was read, without the newline.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

TEST(Program, HelpListsTheSettings) {
  int out = -1;
  pid_t pid = Spawn({"--help"}, &out);
  std::string text;
  char buf[4096];
  // The read loop runs until the child closes its output, which collects the whole help text.
  for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Each listed flag must appear somewhere in the help text.
  for (const char* flag : {"--listen", "--secret-file", "--db", "--bots", "--bot-delay-ms", "--turn-seconds",
                           "--timeouts", "--room", "--nickname", "--max-per-address", "--public-address",
                           "--max-frames-per-second", "--max-invalid-frames", "--login-seconds", "--key-lifetime", "--admin",
                           "--max-connections", "--seed", "--name", "--no-journal", "--resume-wait", "--help"}) {
    EXPECT_NE(text.find(flag), std::string::npos) << flag;
  }
}

TEST(Program, ServesALoginWithBotsAsConfigured) {
  // The process id in the folder name keeps concurrent runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan-cli-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "secret") << "program secret 0123456789abcdefghij\n";
  // Replacing the mode with owner-read only (0400) satisfies the program's check that the secret
  // is private.
  std::filesystem::permissions(dir / "secret", std::filesystem::perms::owner_read);
  int out = -1;
  // Port 0 lets the system pick a port. The first output line reports the address, and the regex
  // pulls the port from it.
  pid_t pid = Spawn({"--listen", "127.0.0.1:0", "--secret-file", (dir / "secret").string(), "--db",
                     (dir / "players.db").string(), "--bots", "--bot-delay-ms", "50", "--turn-seconds", "12",
                     "--timeouts", "2", "--room", "测试房", "--nickname", "zoe=佐伊"},
                    &out);
  std::smatch m;
  const std::string line = ReadLine(out);
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) << line;
  {
    TestClient c(static_cast<uint16_t>(std::stoi(m[1])));
    // The key is made from the file's bytes without the trailing newline.
    c.Send(TestClient::LoginFrame("zoe", MintSessionKey("program secret 0123456789abcdefghij", "zoe")));
    auto reply = c.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeLoginReply(*reply).result, kLoginAccepted);
    EXPECT_EQ(DecodeLoginReply(*reply).allowedTimeouts, 2);
    EXPECT_EQ(DecodeLoginReply(*reply).turnSeconds, 12);
    // The loop counts UserInfo and ReadyReport frames. It stops at six infos and five readies, or
    // after 1.5 s of silence.
    int infos = 0, readies = 0;
    bool roomNamed = false;
    while (auto f = c.Next(Ms(1500))) {
      if (IsType(*f, MsgType::UserInfo)) ++infos;
      if (IsType(*f, MsgType::UserInfo) && DecodeUserInfo(*f).account == "zoe") {
        EXPECT_EQ(DecodeUserInfo(*f).nickname, "佐伊") << "the nickname given on the command line";
      }
      if (IsType(*f, MsgType::ReadyReport)) ++readies;
      // The room name given on the command line is expected to show up in a chat frame.
      if (IsType(*f, MsgType::Chat) && DecodeChat(*f).text.find("测试房") != std::string::npos) roomNamed = true;
      if (infos == 6 && readies == 5) break;
    }
    EXPECT_EQ(infos, 6) << "the player and five bots";
    EXPECT_EQ(readies, 5) << "bots are ready at once";
    EXPECT_TRUE(roomNamed);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "a clean stop on SIGTERM";
  ::close(out);
  std::filesystem::remove_all(dir);
}

// Secret files that anyone may read, or too short to be a secret, were once
// taken without a word; and the player store was created readable by all.
TEST(Program, RefusesWeakSecretFilesAndKeepsItsStorePrivate) {
  // A 022 umask, inherited by the child, would leave new files readable by others unless the
  // server sets their modes itself. The old mask is restored at the end.
  const mode_t oldMask = ::umask(022);
  const struct {
    std::string content;
    unsigned mode;
    bool starts;
    const char* says;
  } cases[] = {
      {kProgramSecret, 0600, true, ""},
      {kProgramSecret, 0644, false, "chmod 600"},
      {kProgramSecret, 0660, false, "chmod 600"},
      {"x", 0600, false, "head -c 32 /dev/urandom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.content.size()) + " bytes, mode " + std::to_string(c.mode));
    TempDir dir;
    std::vector<std::string> args = ProgramArgs(dir);
    std::ofstream(dir.path / "secret", std::ios::trunc) << c.content;
    ::chmod((dir.path / "secret").c_str(), c.mode);
    ServerProgram server({args, {"XDG_RUNTIME_DIR=" + dir.path.string()}});
    if (!c.starts) {
      // Refused secrets stop the program with status 2 and a hint. Secrets open to group or others
      // get a chmod hint; a one-byte secret gets a hint for making a longer one. No player store
      // is created.
      EXPECT_EQ(server.Wait(Ms(5000)), 2);
      EXPECT_NE(server.Errors().find(c.says), std::string::npos) << server.Errors();
      EXPECT_FALSE(std::filesystem::exists(dir.path / "players.db"));
      continue;
    }
    ASSERT_NE(server.port(), 0) << server.Errors();
    TestClient player(server.port());
    player.Send(TestClient::LoginFrame("pam", MintSessionKey(kProgramSecret, "pam")));
    // A reply to the login comes before the store and its WAL file are checked for mode 0600.
    ASSERT_TRUE(player.Next());
    for (const char* file : {"players.db", "players.db-wal"}) {
      struct stat st {};
      ASSERT_EQ(::stat((dir.path / file).c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
  }
  ::umask(oldMask);
}

// The lasting name is read back from its file on every start; a file that
// someone else wrote garbage (or a second line) into must stop the server
// rather than hand its hands and leases to a name nobody chose.
TEST(ServerNameFile, DrawnOnceKeptOwnerOnlyAndCheckedWhenRead) {
  TempDir dir;
  const std::string folder = dir.path.string();
  std::string error;
  // The first call for a port writes a new name to name-<port>. Later calls read that same name
  // back.
  const std::optional<std::string> first = KeptServerName(folder, 7300, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(KeptServerName(folder, 7300, &error), first) << "the same port reads the same name";
  const std::optional<std::string> other = KeptServerName(folder, 7301, &error);
  ASSERT_TRUE(other) << error;
  EXPECT_NE(*other, *first) << "each port has a name of its own";
  struct stat st {};
  ASSERT_EQ(::stat((dir.path / "name-7300").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const struct {
    const char* content;
    bool accepted;
  } cases[] = {
      {"kept-name.1\n", true},
      {"", false},
      {"a b\n", false},
      {"name'; DROP TABLE hands; --\n", false},
      {"../../etc\n", false},
      {"\xe5\x90\x8d\n", false},
  };
  // Each case overwrites name-7400. Only a single line of permitted characters is accepted. An
  // empty file, spaces, quotes and semicolons, path separators and raw high bytes are refused with
  // an error that points to --name.
  for (const auto& c : cases) {
    std::ofstream(dir.path / "name-7400", std::ios::trunc) << c.content;
    error.clear();
    const std::optional<std::string> name = KeptServerName(folder, 7400, &error);
    EXPECT_EQ(name.has_value(), c.accepted) << c.content;
    if (!c.accepted) {
      EXPECT_NE(error.find("--name"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace vorlan::server::testing
