// The PulseAudio sound device where no sound server answers: every call
// returns at once, nothing is played, nothing is printed, and the shared
// voice reports its failure.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// A server that takes the connection and never answers: the device gives up
// after a bounded wait, and asks again only after a few seconds, so a table
// that plays a sound every moment does not wait at every one.
TEST(PulseSoundWithoutServer, AServerThatNeverAnswersCostsOneBoundedWait) {
  const auto dir = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR"));
  const std::string path = (dir / "mute").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // connections queue; nobody reads them
  const std::string earlier = std::getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
  {
    pulse::PulseSound sound(VORLAN_COMMON_DIR);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sound.Open());
    const auto firstWait = std::chrono::steady_clock::now() - start;
    EXPECT_GT(firstWait, std::chrono::milliseconds(500)) << "it waited for an answer at all";
    EXPECT_LT(firstWait, std::chrono::seconds(3));
    const auto again = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      EXPECT_FALSE(sound.PlayEffect("pk/sys020.wav", false));
      sound.PlayVoice("vrl/1112005.wav", i % 6);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(500));
  }
  setenv("PULSE_SERVER", earlier.c_str(), 1);
  close(listener);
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
