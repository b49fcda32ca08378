// Cost of one received frame: the frames of a recorded three-hand game
// (bench/data/three_hands.frames, written by `bench_server_load --record`)
// replayed through `DispatchFrame` into a table on the fake platform, timed
// per message type. The baseline in the same run is copying the same frames
// out of the receive ring, the least any frame costs.
//
//   bench_frame_dispatch [--benchmark_* flags]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/connection.h"
#include "app/session.h"
#include "app/table.h"
#include "platform/fake/fake_platform.h"
#include "table/dispatch.h"
#include "transport/pump.h"

using namespace vorlan;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kArgument = "load0$key$127.0.0.1$4000$room$0$$0$$$0$$$0$0$";

std::vector<Frame> LoadRecording() {
  std::vector<Frame> frames;
  std::FILE* in = std::fopen(VORLAN_RECORDING, "rb");
  if (!in) return frames;
  Frame f;
  while (std::fread(f.data(), 1, f.size(), in) == f.size()) frames.push_back(f);
  std::fclose(in);
  return frames;
}

const std::vector<Frame>& Recording() {
  static const std::vector<Frame> frames = LoadRecording();
  return frames;
}

// A table seated and logged in as the recording's client was.
struct SeatedTable {
  SeatedTable() {
    fp.windows.open.insert("Corvane");
    table = std::make_unique<Table>(fp.platform);
    TableStartup(*table, kArgument);
    fp.loop.Advance(250);
  }
  fake::FakePlatform fp;
  std::unique_ptr<Table> table;
};

// Replays the whole game into a fresh table per iteration and reports the
// mean time of the frames of `type`.
void BM_Dispatch(benchmark::State& state, uint8_t type) {
  const std::vector<Frame>& frames = Recording();
  double frameCount = 0;
  for (auto _ : state) {
    SeatedTable s;
    Clock::duration spent{};
    int count = 0;
    for (const Frame& f : frames) {
      if (f[kTypeByte] != type) {
        DispatchFrame(*s.table, f);
        continue;
      }
      const auto start = Clock::now();
      DispatchFrame(*s.table, f);
      spent += Clock::now() - start;
      ++count;
    }
    // The frames it queued leave as they would, outside the timing.
    ResetRings(s.table->link);
    state.SetIterationTime(std::chrono::duration<double>(spent).count() / count);
    frameCount = count;
  }
  state.counters["frames_per_game"] = frameCount;
}

// The keep-alive the table sends every five seconds between hands.
void BM_KeepAlive(benchmark::State& state) {
  SeatedTable s;
  for (auto _ : state) {
    KeepAliveTick(*s.table);
    ResetRings(s.table->link);
  }
}

// The baseline: a frame into the receive ring and out again.
void BM_RingCopy(benchmark::State& state) {
  const std::vector<Frame>& frames = Recording();
  Link link;
  std::size_t i = 0;
  for (auto _ : state) {
    link.receiveRing.PutFrame(frames[i++ % frames.size()]);
    benchmark::DoNotOptimize(TakeReceivedFrame(link));
  }
}

const char* NameOf(uint8_t type) {
  switch (static_cast<MsgType>(type)) {
#define VORLAN_NAME_ENTRY(name, value) \
  case MsgType::name:                  \
    return #name;
    VORLAN_MESSAGE_TYPES(VORLAN_NAME_ENTRY)
#undef VORLAN_NAME_ENTRY
  }
  return "Unknown";
}

}  // namespace

int main(int argc, char** argv) {
  if (Recording().empty()) {
    std::fprintf(stderr, "no recording at %s\n", VORLAN_RECORDING);
    return 1;
  }
  std::map<uint8_t, int> types;
  for (const Frame& f : Recording()) ++types[f[kTypeByte]];
  benchmark::RegisterBenchmark("RingCopy", BM_RingCopy);
  for (const auto& [type, count] : types) {
    const std::string name = std::string("Dispatch/") + NameOf(type);
    benchmark::RegisterBenchmark(name.c_str(), BM_Dispatch, type)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(200);
  }
  benchmark::RegisterBenchmark("KeepAliveTick", BM_KeepAlive);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
