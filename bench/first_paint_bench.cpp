// Time from process start to the first painted table with every picture of
// the table drawn, against a minimal Qt window showing one line of Chinese
// text measured in the same run, as a ratio; and against the same window
// with a Latin line, which never looks for a Chinese font. With --against
// another client binary (an earlier build), that one runs in every round as
// well, for a before-and-after ratio from the same run.
// Usage: bench_first_paint [runs] [--against CLIENT]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "peer.h"

using namespace vorlan::e2e;

namespace {

struct Run {
  double ms = -1;     // start to the marker line
  double cpuMs = -1;  // CPU time all the process's threads spent by then
  // The main thread's time to the marker: on a CPU, runnable but waiting
  // for one (the machine's load), and the rest, blocked (reading files,
  // waiting for another thread or a peer).
  double mainCpuMs = -1, mainQueuedMs = -1;
  double mainBlockedMs() const { return ms - mainCpuMs - mainQueuedMs; }
};

// The main thread's time on a CPU and waiting for one, in ms.
std::pair<double, double> MainThreadMs(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (!f) return {-1, -1};
  unsigned long long run = 0, queued = 0;
  const bool ok = std::fscanf(f, "%llu %llu", &run, &queued) == 2;
  std::fclose(f);
  return ok ? std::pair{run / 1e6, queued / 1e6} : std::pair{-1.0, -1.0};
}

// The CPU time of every thread of `pid` so far, from the scheduler's own
// nanosecond counts.
double CpuMsOf(pid_t pid) {
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (!f) continue;
    unsigned long long run = 0;
    if (std::fscanf(f, "%llu", &run) == 1) ns += static_cast<double>(run);
    std::fclose(f);
  }
  return ns / 1e6;
}

// Starts `binary` and times it until a stderr line containing `marker`; -1
// when none came.
Run TimeToMarker(const std::string& binary, const std::string& arg, const std::string& base,
                 const std::string& marker, const char* minimalText = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VORLAN_TRACE_PAINT", "1", 1);
    if (minimalText) setenv("MINIMAL_TEXT", minimalText, 1);
    if (arg.empty()) {
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(binary.c_str(), binary.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(pipeFds[1]);
  std::string seen;
  Run result;
  auto end = start + std::chrono::seconds(20);
  while (Clock::now() < end) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, n);
    if (seen.find(marker) != std::string::npos) {
      result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      result.cpuMs = CpuMsOf(pid);
      std::tie(result.mainCpuMs, result.mainQueuedMs) = MainThreadMs(pid);
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pipeFds[0]);
  return result;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  std::string against;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--against" && i + 1 < argc) {
      against = argv[++i];
    } else {
      runs = std::atoi(argv[i]);
    }
  }
  std::vector<Run> client, minimal, latin, earlier;
  auto startClient = [](const std::string& binary, const std::string& base) {
    ScriptedServer server;
    LobbyEndpoint lobby(base + "/vorlan", "Corvane");
    const std::string arg =
        "bench$key$127.0.0.1$" + std::to_string(server.port()) + "$房间$0$$0$$$0$$$0$0$";
    return TimeToMarker(binary, arg, base, "first paint of Table");
  };
  for (int i = 0; i < runs; ++i) {
    const std::string base = MakeRuntimeDir();
    // The two clients take turns at going first, so that neither always
    // starts on the other's warm caches.
    const bool earlierFirst = !against.empty() && i % 2 == 1;
    if (earlierFirst) earlier.push_back(startClient(against, base));
    client.push_back(startClient(VORLAN_BIN, base));
    if (!against.empty() && !earlierFirst) earlier.push_back(startClient(against, base));
    minimal.push_back(TimeToMarker(MINIMAL_QT_BIN, "", base, "first paint", "chinese"));
    latin.push_back(TimeToMarker(MINIMAL_QT_BIN, "", base, "first paint", "ascii"));
    std::filesystem::remove_all(base);
  }
  auto times = [](const std::vector<Run>& runs) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.ms);
    return v;
  };
  auto cpu = [](const std::vector<Run>& runs) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.cpuMs);
    return v;
  };
  // Each round's runs against each other: started one after the other, a
  // pair shares the machine's load of the moment, so its ratio moves less
  // than the ratio of two medians.
  auto paired = [](const std::vector<Run>& runs, const std::vector<Run>& base) {
    std::vector<double> v;
    for (std::size_t i = 0; i < runs.size() && i < base.size(); ++i) {
      if (runs[i].ms > 0 && base[i].ms > 0) v.push_back(runs[i].ms / base[i].ms);
    }
    return Median(v);
  };
  const double c = Median(times(client)), m = Median(times(minimal)), l = Median(times(latin));
  std::printf("start to first painted table, median of %d runs\n", runs);
  std::printf("client : %.1f ms, %.1f ms CPU\n", c, Median(cpu(client)));
  std::printf("minimal: %.1f ms, %.1f ms CPU (one line of Chinese)\n", m, Median(cpu(minimal)));
  std::printf("latin  : %.1f ms, %.1f ms CPU (the same window, a Latin line)\n", l, Median(cpu(latin)));
  std::printf("ratio client/minimal: %.2f (median of paired runs %.2f)\n", m > 0 ? c / m : 0.0,
              paired(client, minimal));
  std::printf("ratio client/latin: %.2f (median of paired runs %.2f)\n", l > 0 ? c / l : 0.0,
              paired(client, latin));
  auto mainThread = [](const char* who, const std::vector<Run>& runs) {
    std::vector<double> cpu, queued, blocked;
    for (const Run& r : runs) {
      if (r.ms <= 0 || r.mainCpuMs < 0) continue;
      cpu.push_back(r.mainCpuMs);
      queued.push_back(r.mainQueuedMs);
      blocked.push_back(r.mainBlockedMs());
    }
    std::printf("main thread, %s: %.1f ms on a CPU, %.1f ms waiting for one, %.1f ms blocked\n", who,
                Median(cpu), Median(queued), Median(blocked));
  };
  mainThread("client ", client);
  mainThread("minimal", minimal);
  if (!against.empty()) mainThread("against", earlier);
  if (!against.empty()) {
    const double e = Median(times(earlier));
    std::printf("against: %.1f ms, %.1f ms CPU (%s)\n", e, Median(cpu(earlier)), against.c_str());
    std::printf("ratio client/against: %.2f (median of paired runs %.2f)\n", e > 0 ? c / e : 0.0,
                paired(client, earlier));
    std::printf("ratio against/minimal: %.2f (median of paired runs %.2f)\n", m > 0 ? e / m : 0.0,
                paired(earlier, minimal));
  }
  return c > 0 && m > 0 && l > 0 ? 0 : 1;
}
