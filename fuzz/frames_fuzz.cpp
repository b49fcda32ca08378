// Feeds arbitrary byte streams through data arrival, the pump and the
// dispatcher of a logged-in table. The first byte of each chunk says how many
// pump ticks pass before the next chunk arrives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/pump_jobs.h"
#include "app/session.h"
#include "app/table.h"
#include "platform/fake/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  fake::FakePlatform fp;
  fp.windows.open.insert("Corvane");
  Table t(fp.platform);
  if (!TableStartup(t, "fuzz$key$127.0.0.1$4000$room$0$$0$$$0$$$0$0$")) return 0;
  fp.loop.Advance(250);
  std::size_t at = 0;
  while (at < size && !fp.loop.exitCode()) {
    const int ticks = data[at] % 8;
    const std::size_t chunk = 1 + (data[at] >> 3) * 37;
    ++at;
    std::size_t n = std::min(chunk, size - at);
    fp.socket.Deliver(std::vector<uint8_t>(data + at, data + at + n));
    at += n;
    fp.loop.Advance(ticks * kPumpIntervalMs);
  }
  fp.loop.Advance(2000);
  return 0;
}
