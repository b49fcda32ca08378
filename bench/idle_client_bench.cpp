// The client idle at a logged-in table for a while: CPU time and peak RSS,
// as ratios against a minimal Qt window with a 50 ms timer measured in the
// same run. Usage: bench_idle_client [seconds] [--instructions]
//
// CPU time of a process that mostly sleeps moves a lot from run to run on a
// shared machine. With --instructions both run under callgrind, counting
// only from the moment both are idle, and the instructions each executed
// are compared too: the same work gives the same count.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"
#include "protocol/messages.h"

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

// `counted`: under callgrind, instrumentation off until CountFrom, its
// counts written to `runtime`/callgrind.PID.
pid_t Spawn(const std::string& binary, const std::string& arg, const std::string& runtime, bool counted) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_STATE_HOME", (runtime + "/state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> args;
    if (counted) {
      args = {"valgrind", "--tool=callgrind", "--instr-atstart=no",
              "--callgrind-out-file=" + runtime + "/callgrind.%p"};
    }
    args.push_back(binary);
    if (!arg.empty()) args.push_back(arg);
    std::vector<char*> argvOut;
    for (std::string& a : args) argvOut.push_back(a.data());
    argvOut.push_back(nullptr);
    execvp(argvOut[0], argvOut.data());
    _exit(127);
  }
  return pid;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Starts counting in a process run under callgrind.
bool CountFrom(pid_t pid) { return Run("callgrind_control -i on " + std::to_string(pid) + " >/dev/null"); }

// The instructions a callgrind process executed since CountFrom: its counts
// are dumped, and the totals of every dump file read back.
double InstructionsOf(pid_t pid, const std::string& runtime) {
  if (!Run("callgrind_control -d " + std::to_string(pid) + " >/dev/null")) return 0;
  double total = 0;
  const std::string prefix = "callgrind." + std::to_string(pid);
  for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
        total += std::atof(line.c_str() + line.find(':') + 1);
        break;
      }
    }
  }
  return total;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  int st;
  waitpid(pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  bool counted = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--instructions") {
      counted = true;
    } else {
      seconds = std::max(1, std::atoi(argv[i]));
    }
  }
  const std::string base = MakeRuntimeDir();
  // Under callgrind start-up is many times slower.
  const int startLimitMs = counted ? 120000 : 10000;

  // The client, logged in, between hands (keep-alives flowing).
  ScriptedServer server;
  LobbyEndpoint lobby(base + "/vorlan", "Corvane");
  const std::string arg =
      "bench$key$127.0.0.1$" + std::to_string(server.port()) + "$房间$0$$0$$$0$$$0$0$";
  pid_t client = Spawn(VORLAN_BIN, arg, base, counted);
  if (!server.Accept(startLimitMs) || !server.NextFrame(startLimitMs)) {
    std::fprintf(stderr, "bench: the client did not log in\n");
    Stop(client);
    return 1;
  }
  LoginReplyMsg reply;
  reply.result = LoginResult::kAccepted;
  reply.allowedTimeouts = 2;
  reply.turnSeconds = 20;
  server.Send(EncodeLoginReply(reply));
  Usage clientStart;

  pid_t minimal = Spawn(MINIMAL_QT_BIN, "", base, counted);
  std::this_thread::sleep_for(std::chrono::milliseconds(counted ? 15000 : 500));
  if (counted && !(CountFrom(client) && CountFrom(minimal))) {
    std::fprintf(stderr, "bench: callgrind_control could not start counting\n");
    Stop(client);
    Stop(minimal);
    return 1;
  }
  clientStart = Measure(client);
  Usage minimalStart = Measure(minimal);

  // Both idle for the same wall time; the client's keep-alives are read off.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int keepAlives = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (auto f = server.NextFrame(200); f && (*f)[3] == 24) ++keepAlives;
  }
  Usage clientEnd = Measure(client);
  Usage minimalEnd = Measure(minimal);
  const double clientInstructions = counted ? InstructionsOf(client, base) : 0;
  const double minimalInstructions = counted ? InstructionsOf(minimal, base) : 0;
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
  if (counted) {
    std::printf("instructions: client %.0f, minimal %.0f\n", clientInstructions, minimalInstructions);
    std::printf("instructions ratio client/minimal: %.2f\n",
                minimalInstructions > 0 ? clientInstructions / minimalInstructions : 0.0);
  }
  return 0;
}
