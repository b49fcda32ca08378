// The programs over a plain terminal: help without Qt starting, and one
// clear line with a non-zero status when a window is needed and no display
// can be opened.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Reads until end of file or a read error; end of file comes only once every write end of the pipe
// is closed, which is why the parent closes its own copies before reading.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

// Runs `program` with `args` in an environment of only `env`.
Outcome RunWith(const char* program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out[2], err[2];
  // A failed pipe returns the default Outcome, so its status of -1 fails both tests' status
  // checks.
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  // argv[0] is the program path itself; the strings in `args` outlive the spawn, so pointing at
  // their buffers is enough.
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn (not posix_spawnp) needs a real path, and `envp` replaces the environment
  // entirely, so nothing like a display variable is inherited from the test runner.
  const int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  Outcome r;
  if (rc == 0) {
    // Standard output is read to its end first, then standard error, and only then is the child
    // reaped.
    r.out = ReadAll(out[0]);
    r.err = ReadAll(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash maps above 127, for example a segmentation fault (signal 11) gives 139, which the
    // window test's below-128 check tells apart from an ordinary exit.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ::close(out[0]);
  ::close(err[0]);
  return r;
}

std::vector<std::string> PlainTerminal(std::vector<std::string> extra = {}) {
  // HOME is taken from the runner when set, else /tmp; no display variable is set unless a case
  // adds one through `extra`, which is appended last.
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + std::string(::getenv("HOME") ? ::getenv("HOME") : "/tmp"),
                               "XDG_RUNTIME_DIR=/tmp"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Passed as the client's only argument in the window cases below.
const std::string kArgument = "amy$key$127.0.0.1$1$room$0$$0$$$0$$$0$0$";

TEST(NoDisplay, HelpIsPrintedWithoutQt) {
  struct Case {
    const char* program;
    const char* flag;
    const char* expected;
  } cases[] = {
      {VORLAN_BIN, "--help", "usage: vorlan ARGUMENT"},
      {VORLAN_BIN, "-h", "fifteen fields"},
      {VORLAN_LOBBY_BIN, "--help", "--account"},
      {VORLAN_LOBBY_BIN, "-h", "--secret-file"},
  };
  // Each case expects status 0 and the given piece of usage text on standard output.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.flag);
    const Outcome r = RunWith(c.program, {c.flag}, PlainTerminal());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  }
}

TEST(NoDisplay, AWindowWithoutADisplayIsOneLineAndAFailure) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> env;
  } cases[] = {
      {VORLAN_BIN, {kArgument}, {}},
      {VORLAN_BIN, {kArgument}, {"QT_QPA_PLATFORM=xcb"}},
      {VORLAN_LOBBY_BIN, {}, {}},
      {VORLAN_LOBBY_BIN, {"--account", "amy"}, {"QT_QPA_PLATFORM=wayland"}},
  };
  for (const Case& c : cases) {
    // The first environment entry is added to the trace because the same program appears twice.
    SCOPED_TRACE(std::string(c.program) + (c.env.empty() ? "" : " " + c.env[0]));
    const Outcome r = RunWith(c.program, c.args, PlainTerminal(c.env));
    EXPECT_NE(r.status, 0);
    EXPECT_LT(r.status, 128) << "an exit, not a crash";
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    // Exactly one newline in standard error means the whole failure report is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
