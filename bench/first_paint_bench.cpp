// Time from process start to the first painted table with every picture of
// the table drawn, against a minimal Qt window showing one line of Chinese
// text measured in the same run, as a ratio; and against the same window
// with a Latin line, which never looks for a Chinese font.
// Usage: bench_first_paint [runs]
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
#include <vector>

#include "peer.h"

using namespace vorlan::e2e;

namespace {

// Starts `binary` and returns milliseconds until a stderr line containing
// `marker`, or -1.
double TimeToMarker(const std::string& binary, const std::string& arg, const std::string& base,
                    const std::string& marker, const char* minimalText = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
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
  double ms = -1;
  auto end = start + std::chrono::seconds(20);
  while (Clock::now() < end) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, n);
    if (seen.find(marker) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pipeFds[0]);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  std::vector<double> client, minimal, latin;
  for (int i = 0; i < runs; ++i) {
    const std::string base = MakeRuntimeDir();
    {
      ScriptedServer server;
      LobbyEndpoint lobby(base + "/vorlan", "Corvane");
      const std::string arg =
          "bench$key$127.0.0.1$" + std::to_string(server.port()) + "$房间$0$$0$$$0$$$0$0$";
      client.push_back(TimeToMarker(VORLAN_BIN, arg, base, "first paint of Table"));
    }
    minimal.push_back(TimeToMarker(MINIMAL_QT_BIN, "", base, "first paint", "chinese"));
    latin.push_back(TimeToMarker(MINIMAL_QT_BIN, "", base, "first paint", "ascii"));
    std::filesystem::remove_all(base);
  }
  const double c = Median(client), m = Median(minimal), l = Median(latin);
  std::printf("start to first painted table, median of %d runs\n", runs);
  std::printf("client : %.1f ms\n", c);
  std::printf("minimal: %.1f ms (one line of Chinese)\n", m);
  std::printf("latin  : %.1f ms (the same window, a Latin line)\n", l);
  std::printf("ratio client/minimal: %.2f\n", m > 0 ? c / m : 0.0);
  std::printf("ratio client/latin: %.2f\n", l > 0 ? c / l : 0.0);
  return c > 0 && m > 0 && l > 0 ? 0 : 1;
}
