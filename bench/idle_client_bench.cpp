// The client idle at a logged-in table for a while: CPU time and peak RSS,
// as ratios against a minimal Qt window with a 50 ms timer measured in the
// same run. Usage: bench_idle_client [seconds] [--instructions]
// [--against CLIENT] [--breakdown] [--keep-counts DIR]
//
// With --against another client binary (an earlier build), that one sits at
// a table of its own in the same run, for a before-and-after ratio. With
// --breakdown each process's resident memory at the end is listed by
// mapping (heap, anonymous, each library), largest first.
//
// CPU time of a process that mostly sleeps moves a lot from run to run on a
// shared machine. With --instructions both run under callgrind, counting
// only from the moment both are idle, and the instructions each executed
// are compared too: the same work gives the same count. --keep-counts
// copies the callgrind files to DIR (as client.*, earlier.*, minimal.*) for
// callgrind_annotate: where the idle instructions go.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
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
double InstructionsOf(pid_t pid, const std::string& runtime, const std::string& keepAs) {
  if (!Run("callgrind_control -d " + std::to_string(pid) + " >/dev/null")) return 0;
  double total = 0;
  const std::string prefix = "callgrind." + std::to_string(pid);
  for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    if (!keepAs.empty()) {
      std::error_code ec;
      std::filesystem::copy_file(entry.path(), keepAs + name.substr(prefix.size()),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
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

// One client logged in at a table of its own, between hands.
struct SeatedClient {
  std::string base = MakeRuntimeDir();
  ScriptedServer server;
  LobbyEndpoint lobby{base + "/vorlan", "Corvane"};
  pid_t pid = -1;

  bool Start(const std::string& binary, bool counted, int startLimitMs) {
    const std::string arg =
        "bench$key$127.0.0.1$" + std::to_string(server.port()) + "$房间$0$$0$$$0$$$0$0$";
    pid = Spawn(binary, arg, base, counted);
    if (!server.Accept(startLimitMs) || !server.NextFrame(startLimitMs)) return false;
    LoginReplyMsg reply;
    reply.result = LoginResult::kAccepted;
    reply.allowedTimeouts = 2;
    reply.turnSeconds = 20;
    server.Send(EncodeLoginReply(reply));
    return true;
  }
  ~SeatedClient() {
    if (pid > 0) Stop(pid);
    std::filesystem::remove_all(base);
  }
};

// Resident kB of `pid` by mapping: the file's name, or [heap], [stack],
// [anon] for the rest.
std::vector<std::pair<std::string, long>> ResidentByMapping(pid_t pid) {
  std::map<std::string, long> kb;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, current;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      std::istringstream in(line);
      std::string range, perms, offset, dev, inode, path;
      in >> range >> perms >> offset >> dev >> inode;
      std::getline(in >> std::ws, path);
      if (path.empty()) path = "[anon]";
      current = std::filesystem::path(path).filename().string();
      if (current.empty()) current = path;
    } else if (line.rfind("Rss:", 0) == 0) {
      kb[current] += std::atol(line.c_str() + 4);
    }
  }
  std::vector<std::pair<std::string, long>> out(kb.begin(), kb.end());
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second > b.second; });
  return out;
}

// What `pid` holds resident beyond the bare window, by mapping, largest
// difference first; small differences are summed in one line.
void PrintBreakdown(const char* who, pid_t pid, pid_t minimal) {
  std::map<std::string, std::pair<long, long>> rows;
  long total = 0, minimalTotal = 0;
  for (auto& [name, kb] : ResidentByMapping(pid)) {
    rows[name].first = kb;
    total += kb;
  }
  for (auto& [name, kb] : ResidentByMapping(minimal)) {
    rows[name].second = kb;
    minimalTotal += kb;
  }
  std::vector<std::pair<std::string, std::pair<long, long>>> sorted(rows.begin(), rows.end());
  std::sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) {
    return x.second.first - x.second.second > y.second.first - y.second.second;
  });
  std::printf("%s resident now %ld kB, bare window %ld kB; by mapping (%s, bare, more):\n", who, total,
              minimalTotal, who);
  long rest = 0;
  for (auto& [name, kb] : sorted) {
    const long more = kb.first - kb.second;
    if (more < 100 && more > -100) {
      rest += more;
      continue;
    }
    std::printf("  %7ld %7ld %+7ld kB  %s\n", kb.first, kb.second, more, name.c_str());
  }
  std::printf("  %23ld kB  the rest, each under 100 kB\n", rest);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  bool counted = false, breakdown = false;
  std::string against, keepCounts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--instructions") {
      counted = true;
    } else if (a == "--breakdown") {
      breakdown = true;
    } else if (a == "--keep-counts" && i + 1 < argc) {
      keepCounts = argv[++i];
      std::filesystem::create_directories(keepCounts);
    } else if (a == "--against" && i + 1 < argc) {
      against = argv[++i];
    } else {
      seconds = std::max(1, std::atoi(argv[i]));
    }
  }
  const std::string base = MakeRuntimeDir();
  // Under callgrind start-up is many times slower.
  const int startLimitMs = counted ? 120000 : 10000;

  SeatedClient client, earlier;
  if (!client.Start(VORLAN_BIN, counted, startLimitMs) ||
      (!against.empty() && !earlier.Start(against, counted, startLimitMs))) {
    std::fprintf(stderr, "bench: a client did not log in\n");
    return 1;
  }
  const bool both = !against.empty();

  pid_t minimal = Spawn(MINIMAL_QT_BIN, "", base, counted);
  std::this_thread::sleep_for(std::chrono::milliseconds(counted ? 15000 : 500));
  if (counted && !(CountFrom(client.pid) && CountFrom(minimal) && (!both || CountFrom(earlier.pid)))) {
    std::fprintf(stderr, "bench: callgrind_control could not start counting\n");
    Stop(minimal);
    return 1;
  }
  Usage clientStart = Measure(client.pid);
  Usage earlierStart = both ? Measure(earlier.pid) : Usage{};
  Usage minimalStart = Measure(minimal);

  // All idle for the same wall time; the clients' keep-alives are read off.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int keepAlives = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (auto f = client.server.NextFrame(100); f && (*f)[3] == 24) ++keepAlives;
    if (both) earlier.server.NextFrame(100);
  }
  Usage clientEnd = Measure(client.pid);
  Usage earlierEnd = both ? Measure(earlier.pid) : Usage{};
  Usage minimalEnd = Measure(minimal);
  auto keptAs = [&](const char* who) { return keepCounts.empty() ? std::string() : keepCounts + "/" + who; };
  const double clientInstructions = counted ? InstructionsOf(client.pid, client.base, keptAs("client")) : 0;
  const double earlierInstructions =
      counted && both ? InstructionsOf(earlier.pid, earlier.base, keptAs("earlier")) : 0;
  const double minimalInstructions = counted ? InstructionsOf(minimal, base, keptAs("minimal")) : 0;
  if (breakdown) {
    PrintBreakdown("client", client.pid, minimal);
    if (both) PrintBreakdown("earlier", earlier.pid, minimal);
  }
  Stop(minimal);
  std::filesystem::remove_all(base);

  auto report = [&](const char* who, const Usage& from, const Usage& to, double instructions) {
    const double cpu = to.cpuSeconds - from.cpuSeconds;
    const double minimalCpu = minimalEnd.cpuSeconds - minimalStart.cpuSeconds;
    std::printf("%-8s: cpu %.3f s, peak rss %ld kB; against minimal: cpu %.2f, rss %.2f\n", who, cpu,
                to.peakRssKb, minimalCpu > 0 ? cpu / minimalCpu : 0.0,
                static_cast<double>(to.peakRssKb) / std::max(1L, minimalEnd.peakRssKb));
    if (counted) {
      std::printf("%-8s: instructions %.0f, against minimal %.2f\n", who, instructions,
                  minimalInstructions > 0 ? instructions / minimalInstructions : 0.0);
    }
  };
  std::printf("idle %d s, %d keep-alives received\n", seconds, keepAlives);
  std::printf("minimal : cpu %.3f s, peak rss %ld kB\n", minimalEnd.cpuSeconds - minimalStart.cpuSeconds,
              minimalEnd.peakRssKb);
  report("client", clientStart, clientEnd, clientInstructions);
  const double clientCpu = clientEnd.cpuSeconds - clientStart.cpuSeconds;
  const double minimalCpu = minimalEnd.cpuSeconds - minimalStart.cpuSeconds;
  std::printf("cpu ratio client/minimal: %.2f\n", minimalCpu > 0 ? clientCpu / minimalCpu : 0.0);
  std::printf("rss ratio client/minimal: %.2f\n",
              static_cast<double>(clientEnd.peakRssKb) / std::max(1L, minimalEnd.peakRssKb));
  if (both) report("earlier", earlierStart, earlierEnd, earlierInstructions);
  return 0;
}
