// The PulseAudio sound device where no sound server answers: every call
// returns at once, nothing is played, nothing is printed, and the shared
// voice reports its failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pulse/pulse_sound.h"
#include "platform/qt/module_sound.h"

namespace vorlan::test {
namespace {

// What the process writes to stderr while `run` runs.
template <typename Run>
std::string StderrOf(Run run) {
  const auto path =
      std::filesystem::temp_directory_path() / ("vorlan-stderr-" + std::to_string(getpid()));
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* capture = std::fopen(path.c_str(), "w");
  dup2(fileno(capture), 2);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  std::ifstream in(path);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  return text;
}

TEST(PulseSoundWithoutServer, PlaysNothingAndNeitherHangsNorFailsNorSpeaks) {
  const auto start = std::chrono::steady_clock::now();
  const std::string said = StderrOf([] {
    pulse::PulseSound sound(VORLAN_COMMON_DIR);
    EXPECT_FALSE(sound.Open());
    EXPECT_FALSE(sound.PlayEffect("music/majiang.wav", true));
    sound.SetEffectLevel(0);
    EXPECT_FALSE(sound.PlayEffect("pk/sys020.wav", false));
    sound.StopEffect();
    for (int p = 0; p < 6; ++p) sound.PlayVoice("vrl/1112005.wav", p);
    EXPECT_FALSE(sound.Open());
  });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(said, "") << "a missing server is no news";
}

// Without its module the program plays like a machine without audio output.
TEST(ModuleSoundWithoutModule, ReportsNoDeviceAndPlaysNothing) {
  qt::ModuleSound sound("/nonexistent/libvorlan-sound.so", VORLAN_COMMON_DIR);
  EXPECT_FALSE(sound.Open());
  EXPECT_FALSE(sound.PlayEffect("music/majiang.wav", true));
  sound.SetEffectLevel(0);
  sound.StopEffect();
  sound.PlayVoice("vrl/1112005.wav", 0);
}

// The module itself, with no server to play into: the same answers as the
// device it holds.
TEST(ModuleSoundWithoutServer, AnswersAsTheDeviceDoes) {
  qt::ModuleSound sound(VORLAN_SOUND_MODULE, VORLAN_COMMON_DIR);
  EXPECT_FALSE(sound.Open());
  EXPECT_FALSE(sound.PlayEffect("music/majiang.wav", true));
}

}  // namespace
}  // namespace vorlan::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Point PulseAudio at a socket nobody listens on, in a folder of our own,
  // so that neither a running server nor autospawn gives the device an output.
  const auto dir =
      std::filesystem::temp_directory_path() / ("vorlan-nosound-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("HOME", dir.c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + (dir / "none").string()).c_str(), 1);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(dir);
  return result;
}
