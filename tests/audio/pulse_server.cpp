/*
 * Runs a private pulseaudio process in a fresh temp folder, points this process's environment at
 * it, and records the null sink's monitor with parec into a raw file in that same folder.
 * PulseServer::Start must run before Recorder::Start, since the recorder takes its folder from the
 * XDG_RUNTIME_DIR the server set. Both start-ups poll a child until it is ready or ten seconds
 * pass, and report a dead child's log. Destructors stop and reap their child; the server's also
 * deletes the folder, and the recording with it.
 */
#include "pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Passed to posix_spawnp so children inherit the variables set with setenv, PULSE_SERVER among
// them.
extern char** environ;

namespace vorlan::test {
namespace {

constexpr const char* kSink = "vorlan_test";

// waitpid blocks until the child has ended, so no zombie is left behind; pid <= 0 means there is
// nothing to stop.
void Terminate(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// WNOHANG gives 0 while the child runs and the pid once it has ended, reaping it; callers then set
// their pid to -1 so Terminate leaves it alone.
bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The log is opened as descriptor 1 and then copied onto 2, so stdout and stderr share one file,
// truncated each run; -1 means the program could not be started at all.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::optional<PulseServer> PulseServer::Start(std::string* why) {
  // mkdtemp rewrites the XXXXXX in place, so tmpl holds the new folder's name afterwards.
  char tmpl[] = "/tmp/vorlan-pulse-XXXXXX";
  if (!mkdtemp(tmpl)) {
    *why = "cannot create a temp folder";
    return std::nullopt;
  }
  PulseServer server;
  server.dir_ = tmpl;
  server.monitor_ = std::string(kSink) + ".monitor";
  const std::string socket = server.dir_ + "/native";
  // The server and every client of it keep their state in the temp folder.
  setenv("XDG_RUNTIME_DIR", server.dir_.c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", (server.dir_ + "/pulse").c_str(), 1);
  setenv("HOME", server.dir_.c_str(), 1);
  // Matches the socket= argument of the native protocol module below, so pactl, parec and the
  // device under test reach this server.
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  // -n skips the system's default modules; as root pulseaudio only warns
  // when it runs as a per-user server, so no --system is needed.
  const std::string log = server.dir_ + "/pulseaudio.log";
  // --daemonize=no keeps the spawned pid the server itself, so Exited and Terminate act on it.
  server.pid_ = Spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--disallow-exit", "--log-target=stderr",
                       "--load=module-null-sink sink_name=" + std::string(kSink) +
                           " rate=" + std::to_string(kSinkRate) + " channels=1",
                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                      log);
  if (server.pid_ <= 0) {
    *why = "pulseaudio cannot be run";
    return std::nullopt;
  }
  // Each 50 ms round checks for an early exit first, so a crash reports its log at once instead of
  // after ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Exited(server.pid_)) {
      server.pid_ = -1;
      *why = "pulseaudio ended at start: " + ReadAll(log);
      return std::nullopt;
    }
    // The socket existing is not enough: the sink must also be listed, and grep -q exits 0 only on
    // a match.
    if (std::filesystem::exists(socket) &&
        std::system(("pactl list short sinks 2>/dev/null | grep -q " + std::string(kSink)).c_str()) == 0) {
      // Returning moves the server; the emptied local then neither signals a process nor deletes
      // the folder.
      return server;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *why = "pulseaudio did not answer: " + ReadAll(log);
  // The log was read above, before the local's destructor stops the server and removes the folder.
  return std::nullopt;
}

// The moved-from object is emptied so that only one owner stops the process and deletes the
// folder.
PulseServer::PulseServer(PulseServer&& other) noexcept
    : dir_(std::move(other.dir_)), monitor_(std::move(other.monitor_)), pid_(other.pid_) {
  other.pid_ = -1;
  other.dir_.clear();
}

PulseServer::~PulseServer() {
  Terminate(pid_);
  if (!dir_.empty()) {
    std::error_code ignored;
    // The error_code form keeps a failed delete from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::unique_ptr<Recorder> Recorder::Start(const std::string& monitor, std::string* why) {
  std::unique_ptr<Recorder> recorder(new Recorder);
  recorder->file_ = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/recording.raw";
  const std::string log = recorder->file_ + ".log";
  // Raw s16le mono output is bare samples with no header, so a mark of n samples sits at byte 2n.
  recorder->pid_ = Spawn({"parec", "--device=" + monitor, "--format=s16le", "--channels=1",
                          "--rate=" + std::to_string(kSinkRate), "--latency-msec=20", "--raw",
                          recorder->file_},
                         log);
  if (recorder->pid_ <= 0) {
    *why = "parec cannot be run";
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Exited(recorder->pid_)) {
      recorder->pid_ = -1;
      *why = "parec ended at start: " + ReadAll(log);
      return nullptr;
    }
    // Mark counts whole samples only, so above zero means at least one full sample has been
    // written.
    if (recorder->Mark() > 0) return recorder;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *why = "parec recorded nothing: " + ReadAll(log);
  return nullptr;
}

Recorder::~Recorder() { Terminate(pid_); }

size_t Recorder::Mark() const {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file_, error);
  // A missing file gives 0; an odd trailing byte is not counted.
  return error ? 0 : bytes / 2;
}

std::vector<int16_t> Recorder::Since(size_t mark) const {
  std::ifstream in(file_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(mark * 2));
  std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  // A half-written last sample is dropped by the division.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Little-endian: low byte first, each through uint8_t so a negative char does not sign-extend;
    // bytes 0x34, 0x12 give 0x1234.
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

}  // namespace vorlan::test
