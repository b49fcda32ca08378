// The PulseAudio sound device against a private server with a null sink:
// what it plays is recorded from the sink's monitor and judged by level and
// by tone.
#include "platform/pulse/pulse_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/qt/module_sound.h"
#include "pulse_server.h"
#include "signal.h"

namespace vorlan::test {
namespace {

// Set by main when the server and its recorder run.
Recorder* gRecorder = nullptr;
std::string gWhyNoServer;

// Silence on a null sink is exact zeros; anything audible is far above this.
constexpr double kSilentDb = -80;
constexpr double kAudibleDb = -45;

// The device plays on a thread of its own: the test only waits.
void Pump(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class PulseSoundOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gRecorder)
      GTEST_SKIP() << "no private PulseAudio server, so no real sound: " << gWhyNoServer;
    // Tones the checks can tell apart, in a common folder of their own.
    tones_ = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "tones";
    std::filesystem::create_directories(tones_ / "pk");
    WriteToneWav(tones_ / "pk/a440.wav", 440, 8, kSinkRate);  // outlasts the volume steps
    WriteToneWav(tones_ / "pk/b1250.wav", 1250, 3, kSinkRate);
    WriteToneWav(tones_ / "pk/c2000.wav", 2000, 3, kSinkRate);
    WriteToneWav(tones_ / "pk/short.wav", 700, 0.3, kSinkRate);
  }

  // What the sink played in the `ms` after `sounds` ran.
  std::vector<int16_t> Record(int ms, const std::function<void()>& sounds = {}) {
    const size_t mark = gRecorder->Mark();
    if (sounds) sounds();
    Pump(ms);
    return gRecorder->Since(mark);
  }
  // The part of a recording after its first `ms`.
  static std::vector<int16_t> After(const std::vector<int16_t>& s, int ms) {
    const size_t skip = std::min(s.size(), static_cast<size_t>(ms) * kSinkRate / 1000);
    return {s.begin() + skip, s.end()};
  }

  std::filesystem::path tones_;
};

TEST_F(PulseSoundOnServer, TheTuneSoundsUntilACardEffectReplacesIt) {
  pulse::PulseSound sound(VORLAN_COMMON_DIR);
  const auto tune = Record(1500, [&] {
    ASSERT_TRUE(sound.PlayEffect("music/majiang.wav", true));
    sound.SetEffectLevel(0);
  });
  EXPECT_GT(LevelDb(tune, tune.size() - kSinkRate, tune.size()), kAudibleDb)
      << "the tune's last second in the sink";

  // The tune runs 6.4 s; the click is 45 ms. Silence soon after the click
  // means the click took the tune's place.
  ASSERT_TRUE(sound.PlayEffect("pk/sys020.wav", false));
  sound.SetEffectLevel(0);
  const auto afterClick = After(Record(1000), 300);
  EXPECT_LT(LoudestWindowDb(afterClick, kSinkRate), kSilentDb);
}

// The program reaches the device through its module, loaded on first use.
TEST_F(PulseSoundOnServer, TheProgramsSoundModuleLoadsOnFirstUseAndPlays) {
  qt::ModuleSound sound(VORLAN_SOUND_MODULE, VORLAN_COMMON_DIR);
  ASSERT_TRUE(sound.Open());
  const auto tune = Record(1500, [&] { ASSERT_TRUE(sound.PlayEffect("music/majiang.wav", true)); });
  EXPECT_GT(LevelDb(tune, tune.size() - kSinkRate, tune.size()), kAudibleDb);
  sound.StopEffect();
}

TEST_F(PulseSoundOnServer, TheLoopFlagKeepsAShortEffectGoing) {
  pulse::PulseSound sound(tones_.string());
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    // 0.3 s of tone; by 1 s in only a loop still sounds.
    const auto rec = After(Record(1400, [&] { sound.PlayEffect("pk/short.wav", loop); }), 1000);
    if (loop) {
      EXPECT_GT(QuietestWindowDb(rec, kSinkRate), kAudibleDb);
    } else {
      EXPECT_LT(LoudestWindowDb(rec, kSinkRate), kSilentDb);
    }
  }
}

TEST_F(PulseSoundOnServer, EffectLevelIsHundredthsOfADecibelBelowFull) {
  pulse::PulseSound sound(tones_.string());
  ASSERT_TRUE(sound.PlayEffect("pk/a440.wav", true));
  auto levelAt = [&](int hundredthsDb) {
    return LevelDb(After(Record(700, [&] { sound.SetEffectLevel(hundredthsDb); }), 300), 0,
                   SIZE_MAX);
  };
  const double full = levelAt(0);
  EXPECT_NEAR(full, -9.0, 1.5) << "a half-scale sine at full volume";
  EXPECT_NEAR(full - levelAt(-2000), 20.0, 1.5);
  // Out of range: the level stays at the last one set, -20 dB.
  EXPECT_NEAR(full - levelAt(1), 20.0, 1.5);
  EXPECT_NEAR(full - levelAt(-3001), 20.0, 1.5);
}

TEST_F(PulseSoundOnServer, PhraseVoicesPlayEightDecibelsDown) {
  pulse::PulseSound sound(tones_.string());
  const double effect = LevelDb(
      After(Record(700, [&] { sound.PlayEffect("pk/a440.wav", false); }), 300), 0, SIZE_MAX);
  sound.StopEffect();
  const double voice =
      LevelDb(After(Record(700, [&] { sound.PlayVoice("pk/a440.wav", 2); }), 300), 0, SIZE_MAX);
  EXPECT_NEAR(effect - voice, 8.0, 1.5);
}

TEST_F(PulseSoundOnServer, TwoSeatsPhrasesSoundTogether) {
  {
    pulse::PulseSound sound(VORLAN_COMMON_DIR);
    const auto rec = Record(900, [&] {
      sound.PlayVoice("vrl/1112005.wav", 2);
      sound.PlayVoice("vrl/1002016.wav", 5);
    });
    EXPECT_GT(LoudestWindowDb(rec, kSinkRate), kAudibleDb) << "two canned-phrase clips";
  }
  // Tones show that both seats, and the effect voice beside them, sound at
  // the same time: each keeps its share of the mix.
  pulse::PulseSound sound(tones_.string());
  const auto rec = After(Record(900,
                                [&] {
                                  sound.PlayVoice("pk/a440.wav", 1);
                                  sound.PlayVoice("pk/b1250.wav", 4);
                                  sound.PlayEffect("pk/c2000.wav", false);
                                }),
                         300);
  // Mixed whole, the two voices (8 dB down) each hold about -9 dB of the
  // mix and the effect about -1 dB; a voice that started late in the window
  // holds a little less. A tone that was cut or never sounded holds nothing
  // near that.
  for (double hz : {440.0, 1250.0, 2000.0}) {
    EXPECT_GT(ToneShareDb(rec, kSinkRate, hz), -16) << hz << " Hz";
  }
}

TEST_F(PulseSoundOnServer, ASecondPhraseFromTheSameSeatCutsTheFirst) {
  pulse::PulseSound sound(tones_.string());
  sound.PlayVoice("pk/a440.wav", 3);
  Pump(300);
  const auto rec = After(Record(700, [&] { sound.PlayVoice("pk/b1250.wav", 3); }), 300);
  EXPECT_GT(LevelDb(rec, 0, rec.size()), kAudibleDb);
  EXPECT_GT(ToneShareDb(rec, kSinkRate, 1250), -1);
  EXPECT_LT(ToneShareDb(rec, kSinkRate, 440), -40);
}

// Stopping rewinds: the next play starts at the file's first tone, not
// where the stopped one was.
TEST_F(PulseSoundOnServer, StopRewindsTheSharedVoice) {
  WriteTonesWav(tones_ / "pk/two.wav", {{440, 1.0}, {1250, 3.0}}, {.rate = kSinkRate});
  pulse::PulseSound sound(tones_.string());
  ASSERT_TRUE(sound.PlayEffect("pk/two.wav", false));
  Pump(1500);
  const auto stopped = After(Record(600, [&] { sound.StopEffect(); }), 300);
  EXPECT_LT(LoudestWindowDb(stopped, kSinkRate), kSilentDb) << "stop silences the voice";
  const auto again =
      After(Record(700, [&] { ASSERT_TRUE(sound.PlayEffect("pk/two.wav", false)); }), 200);
  EXPECT_GT(ToneShareDb(again, kSinkRate, 440), -3) << "the first tone again";
  EXPECT_LT(ToneShareDb(again, kSinkRate, 1250), -25);
}

// Every plain PCM shape plays at its own rate; other formats play nothing.
TEST_F(PulseSoundOnServer, PlaysEveryPcmShapeAndNothingElse) {
  struct Case {
    const char* file;
    WavShape shape;
  };
  const Case cases[] = {{"pk/u8-stereo-11025.wav", {.rate = 11025, .channels = 2, .bits = 8}},
                        {"pk/s16-stereo-44100.wav", {.rate = 44100, .channels = 2}},
                        {"pk/u8-mono-22050.wav", {.rate = 22050, .bits = 8}}};
  pulse::PulseSound sound(tones_.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteTonesWav(tones_ / c.file, {{1250, 2.0}}, c.shape);
    const auto rec = After(Record(700, [&] { ASSERT_TRUE(sound.PlayEffect(c.file, false)); }), 300);
    EXPECT_GT(LevelDb(rec, 0, rec.size()), kAudibleDb);
    // A wrong rate or sample width would move or smear the tone.
    EXPECT_GT(ToneShareDb(rec, kSinkRate, 1250), -3);
  }
  // Floats with the same tone: refused, silent, and no failure.
  WriteTonesWav(tones_ / "pk/float.wav", {{1250, 2.0}},
                {.rate = kSinkRate, .bits = 32, .formatTag = 3});
  const auto rec =
      After(Record(700, [&] { EXPECT_TRUE(sound.PlayEffect("pk/float.wav", false)); }), 300);
  EXPECT_LT(LoudestWindowDb(rec, kSinkRate), kSilentDb);
}

TEST_F(PulseSoundOnServer, MissingFilesPlayNothingAndAreNoFailure) {
  pulse::PulseSound sound(VORLAN_COMMON_DIR);
  ASSERT_TRUE(sound.PlayEffect("music/majiang.wav", true));
  Pump(300);
  const auto rec = After(Record(800,
                                [&] {
                                  // The shared voice is let go, so the tune ends too.
                                  EXPECT_TRUE(sound.PlayEffect("pk/no-such-sound.wav", false));
                                  sound.SetEffectLevel(0);
                                  sound.StopEffect();
                                  sound.PlayVoice("vrl/1119999.wav", 1);
                                }),
                         300);
  EXPECT_LT(LoudestWindowDb(rec, kSinkRate), kSilentDb);
}

}  // namespace
}  // namespace vorlan::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The server comes first: every test's device connects to it.
  using namespace vorlan::test;
  std::optional<PulseServer> server = PulseServer::Start(&gWhyNoServer);
  std::unique_ptr<Recorder> recorder;
  if (server) recorder = Recorder::Start(server->monitor(), &gWhyNoServer);
  if (!recorder) std::printf("SKIP: pulseaudio cannot start: %s\n", gWhyNoServer.c_str());
  gRecorder = recorder.get();
  return RUN_ALL_TESTS();
}
