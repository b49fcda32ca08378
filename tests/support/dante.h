// A real SOCKS5 proxy for tests: Debian's danted on loopback, checking user
// names and passwords against a throwaway system user that it creates and
// removes. Creating the user needs root (CI); elsewhere the tests skip.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vorlan::testing {

// Runs a command without a shell; `input` goes to its standard input.
inline int RunCommand(const std::vector<std::string>& argv, const std::string& input = {}) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Dante {
 public:
  // Why danted cannot run here; empty when it can.
  static std::string SkipReason() {
    if (geteuid() != 0) {
      return "not root: the danted test creates a throwaway system user (CI runs as root)";
    }
    if (RunCommand({"sh", "-c", "command -v danted >/dev/null"}) != 0) {
      return "danted not installed (tools/install-deps.sh installs dante-server)";
    }
    return {};
  }

  Dante() = default;
  Dante(const Dante&) = delete;
  Dante& operator=(const Dante&) = delete;
  ~Dante() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (userMade_) RunCommand({"userdel", user_});
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Creates the user and starts danted on a loopback port that a 16-bit
  // signed port field can carry; false with the reason otherwise. The proxy
  // reaches out from `external` (another loopback address tells its
  // connections from direct ones).
  bool Start(std::string* error, const std::string& external = "127.0.0.1") {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("vorlan-dante-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    user_ = "vlproxy" + std::to_string(getpid());
    std::mt19937_64 rng(std::random_device{}());
    password_ = "pw-" + std::to_string(rng());
    // A run that was killed leaves its user behind; the name is ours, and a
    // later process may draw the same pid.
    if (getpwnam(user_.c_str())) RunCommand({"userdel", user_});
    if (RunCommand({"useradd", "-M", "-s", "/usr/sbin/nologin", user_}) != 0) {
      *error = "useradd " + user_ + " failed";
      return false;
    }
    userMade_ = true;
    // The password goes through a pipe, never through a command line.
    if (RunCommand({"chpasswd"}, user_ + ":" + password_ + "\n") != 0) {
      *error = "chpasswd failed";
      return false;
    }
    port_ = FreePort();
    if (port_ == 0) {
      *error = "no free loopback port up to 32767";
      return false;
    }
    const fs::path conf = dir_ / "danted.conf";
    std::ofstream(conf) << "logoutput: " << (dir_ / "danted.log").string() << "\n"
                        << "internal: 127.0.0.1 port = " << port_ << "\n"
                        << "external: " << external << "\n"
                        << "socksmethod: username\n"
                        << "user.privileged: root\n"
                        << "user.unprivileged: nobody\n"
                        << "client pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n"
                        << "socks pass {\n  from: 127.0.0.1/32 to: 0.0.0.0/0\n}\n";
    pid_ = fork();
    if (pid_ == 0) {
      const std::string c = conf.string(), p = (dir_ / "danted.pid").string();
      execlp("danted", "danted", "-f", c.c_str(), "-p", p.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it accepts connections.
    for (int i = 0; i < 100; ++i) {
      if (Accepts()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "danted did not listen on port " + std::to_string(port_);
    return false;
  }

  uint16_t port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }

 private:
  static uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const unsigned seed = static_cast<unsigned>(getpid()) * 131u;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 200 && port == 0; ++attempt) {
      const auto candidate = static_cast<uint16_t>(20000 + (seed + attempt * 6007u) % 12768);
      a.sin_port = htons(candidate);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) port = candidate;
    }
    close(fd);
    return port;
  }
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port_);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
  }

  std::filesystem::path dir_;
  std::string user_, password_;
  bool userMade_ = false;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace vorlan::testing
