// The client idle at a logged-in table for a while: CPU time and peak RSS,
// as ratios against a minimal Qt window with a 50 ms timer measured in the
// same run. Usage: bench_idle_client [seconds]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "peer.h"

using namespace vorlan;
using namespace vorlan::e2e;

namespace {

struct Usage {
  double cpuSeconds = 0;
  long peakRssKb = 0;
};

Usage Measure(pid_t pid) {
  Usage u;
  // Time on the CPU in nanoseconds, summed over the threads: the tick
  // counts of /proc/PID/stat are too coarse for a process that mostly sleeps.
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream sched(task.path() / "schedstat");
    double ns = 0;
    if (sched >> ns) u.cpuSeconds += ns / 1e9;
  }
  std::string line;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) u.peakRssKb = std::atol(line.c_str() + 6);
  }
  return u;
}

pid_t Spawn(const std::string& binary, const std::string& arg, const std::string& runtime) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_STATE_HOME", (runtime + "/state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (arg.empty()) {
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(binary.c_str(), binary.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  int st;
  waitpid(pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string base = MakeRuntimeDir();

  // The client, logged in, between hands (keep-alives flowing).
  ScriptedServer server;
  LobbyEndpoint lobby(base + "/vorlan", "Corvane");
  const std::string arg =
      "bench$key$127.0.0.1$" + std::to_string(server.port()) + "$房间$0$$0$$$0$$$0$0$";
  pid_t client = Spawn(VORLAN_BIN, arg, base);
  if (!server.Accept(10000) || !server.NextFrame(10000)) {
    std::fprintf(stderr, "bench: the client did not log in\n");
    Stop(client);
    return 1;
  }
  Frame reply = MakeFrame(MsgType::Login);
  reply[10] = 3;
  reply[11] = 20;
  reply[15] = 1;
  server.Send(reply);
  Usage clientStart = Measure(client);

  pid_t minimal = Spawn(MINIMAL_QT_BIN, "", base);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Usage minimalStart = Measure(minimal);

  // Both idle for the same wall time; the client's keep-alives are read off.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int keepAlives = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (auto f = server.NextFrame(200); f && (*f)[3] == 24) ++keepAlives;
  }
  Usage clientEnd = Measure(client);
  Usage minimalEnd = Measure(minimal);
  Stop(client);
  Stop(minimal);
  std::filesystem::remove_all(base);

  double clientCpu = clientEnd.cpuSeconds - clientStart.cpuSeconds;
  double minimalCpu = minimalEnd.cpuSeconds - minimalStart.cpuSeconds;
  std::printf("idle %d s, %d keep-alives received\n", seconds, keepAlives);
  std::printf("client : cpu %.3f s, peak rss %ld kB\n", clientCpu, clientEnd.peakRssKb);
  std::printf("minimal: cpu %.3f s, peak rss %ld kB\n", minimalCpu, minimalEnd.peakRssKb);
  std::printf("cpu ratio client/minimal: %.2f\n", minimalCpu > 0 ? clientCpu / minimalCpu : 0.0);
  std::printf("rss ratio client/minimal: %.2f\n",
              static_cast<double>(clientEnd.peakRssKb) / std::max(1L, minimalEnd.peakRssKb));
  return 0;
}
