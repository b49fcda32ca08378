// The Qt sound device where no audio output exists: every call returns at
// once, nothing is played, and the shared voice reports its failure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/qt/module_sound.h"
#include "platform/qt/qt_sound.h"

namespace vorlan::test {
namespace {

TEST(QtSoundWithoutDevice, PlaysNothingAndNeitherHangsNorFails) {
  if (qt::QtSound::HasOutputDevice()) GTEST_SKIP() << "this machine has an audio output";
  QElapsedTimer clock;
  clock.start();
  qt::QtSound sound(VORLAN_COMMON_DIR);
  EXPECT_FALSE(sound.Open());
  EXPECT_FALSE(sound.PlayEffect("music/majiang.wav", true));
  sound.SetEffectLevel(0);
  EXPECT_FALSE(sound.PlayEffect("pk/sys020.wav", false));
  sound.StopEffect();
  for (int p = 0; p < 6; ++p) sound.PlayVoice("vrl/1112005.wav", p);
  while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_LT(clock.elapsed(), 2000);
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

// The module itself, with no output to play into: the same answers as the
// device it holds.
TEST(ModuleSoundWithoutDevice, AnswersAsTheDeviceDoes) {
  qt::ModuleSound sound(VORLAN_SOUND_MODULE, VORLAN_COMMON_DIR);
  EXPECT_EQ(sound.Open(), qt::QtSound::HasOutputDevice());
}

}  // namespace
}  // namespace vorlan::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Point PulseAudio at a socket nobody listens on, in a folder of our own,
  // so that neither a running server nor autospawn gives Qt an output.
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan-nosound-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + (dir / "none").string()).c_str(), 1);
  int result;
  {
    QCoreApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::filesystem::remove_all(dir);
  return result;
}
