// A private PostgreSQL cluster for tests: Debian's initdb and pg_ctl in a
// temporary folder, listening only on a Unix socket in that folder, removed
// with the object. PostgreSQL refuses to run as root, so as root (CI) the
// cluster runs as a throwaway system user made for it and removed after.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorlan::testing {

class PostgresCluster {
 public:
  // The folder with initdb and pg_ctl of the newest PostgreSQL installed;
  // empty when there is none.
  static std::filesystem::path BinDir() {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
      const fs::path bin = e.path() / "bin";
      if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) found.push_back(bin);
    }
    if (found.empty()) return {};
    // Version folders are numbers: the longest, then the greatest, is newest.
    return *std::max_element(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
      const std::string x = a.parent_path().filename(), y = b.parent_path().filename();
      return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
  }

  // Why a cluster cannot run here; empty when it can.
  static std::string SkipReason() {
    if (BinDir().empty()) {
      return "PostgreSQL binaries not found in /usr/lib/postgresql/*/bin (tools/install-deps.sh "
             "installs postgresql)";
    }
    return {};
  }

  // `fsync`: whether commits wait for the disk. Tests go without (they
  // check logic, not durability); a benchmark of the store's throughput may
  // want the cost a real server pays.
  explicit PostgresCluster(bool fsync = false) : fsync_(fsync) {}
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;
  ~PostgresCluster() {
    if (started_) Control({"stop", "-m", "immediate"});
    if (userMade_) Run({"userdel", user_});
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Makes the folder and the cluster, and starts it; false with the reason.
  bool Create(std::string* error) {
    namespace fs = std::filesystem;
    bin_ = BinDir();
    dir_ = fs::temp_directory_path() / ("vorlan-pg-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::chmod(dir_.c_str(), 0700);
    if (geteuid() == 0) {
      user_ = "vlpg" + std::to_string(getpid());
      // A killed run leaves its user behind; the name is ours.
      if (getpwnam(user_.c_str())) Run({"userdel", user_});
      if (Run({"useradd", "-M", "-s", "/usr/sbin/nologin", user_}) != 0) {
        *error = "useradd " + user_ + " failed";
        return false;
      }
      userMade_ = true;
      const passwd* pw = getpwnam(user_.c_str());
      if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        *error = "cannot give " + dir_.string() + " to " + user_;
        return false;
      }
    }
    // Trust is safe here: the socket is the only way in, inside a folder
    // only the cluster's user (and root) can enter.
    if (RunAsOwner({(bin_ / "initdb").string(), "-D", data(), "-U", "vorlan", "--auth=trust", "-E",
                    "UTF8", "--locale=C", "--no-sync"}) != 0) {
      *error = "initdb failed; see " + (dir_ / "tools.log").string();
      return false;
    }
    {
      std::ofstream conf(data() + "/postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\n"
           << "unix_socket_directories = '" << dir_.string() << "'\n"
           << "fsync = " << (fsync_ ? "on" : "off") << "\n"
           << "max_connections = 40\n";
    }
    return Start(error);
  }

  bool Start(std::string* error) {
    if (Control({"start", "-w", "-t", "60", "-l", (dir_ / "server.log").string()}) != 0) {
      *error = "pg_ctl start failed; see " + (dir_ / "server.log").string();
      return false;
    }
    started_ = true;
    return true;
  }

  // A clean, fast stop: connections are cut, as a restart would.
  bool Stop() {
    started_ = false;
    return Control({"stop", "-w", "-m", "fast"}) == 0;
  }

  // A connection URI for `database`, by the socket in the folder.
  std::string Uri(const std::string& database = "postgres") const {
    return "postgresql:///" + database + "?host=" + dir_.string() + "&user=vorlan";
  }

 private:
  std::string data() const { return (dir_ / "data").string(); }

  int Control(std::vector<std::string> args) {
    args.insert(args.begin(), {(bin_ / "pg_ctl").string(), "-D", data()});
    return RunAsOwner(args);
  }

  int RunAsOwner(std::vector<std::string> args) {
    if (!user_.empty()) args.insert(args.begin(), {"runuser", "-u", user_, "--"});
    return Run(args, (dir_ / "tools.log").string());
  }

  // Runs a command without a shell, in the cluster's folder; its output
  // goes to `log` (or nowhere).
  int Run(const std::vector<std::string>& argv, const std::string& log = "/dev/null") {
    const pid_t pid = fork();
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) _exit(126);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path bin_, dir_;
  std::string user_;
  bool userMade_ = false;
  bool started_ = false;
  bool fsync_ = false;
};

}  // namespace vorlan::testing
