// The table's sound on the recording device: the tune at start-up, the one
// shared effect voice, the six phrase voices, the switches and the settings
// window's keep and undo.
#include <gtest/gtest.h>

#include <algorithm>

#include "sound/effects.h"
#include "sound/sound_calls.h"
#include "sound/sound_settings.h"
#include "support/table_fixture.h"
#include "ui/main_buttons.h"

namespace vorlan::testing {
namespace {

// File names as the fake device records them: the start-up tune and the countdown warning.
constexpr const char* kTune = "music/majiang.wav";
constexpr const char* kWarning = "music/tishi.wav";

class SoundTest : public TableFixture {
 protected:
  // The screen size is set before starting, because the tests below lay out 1280x1024 and 800x600
  // differently.
  void StartAt(int width, int height) {
    fp.platform.screen = ScreenSize{width, height};
    ASSERT_TRUE(Start());
  }
  fake::FakeSound& Device() { return fp.sound; }
  // Matches whole entries only; phrase voices record their cuts as "voice<position>:<path>", so
  // this finds cuts of the shared voice.
  bool Cut(const std::string& sound) const {
    return std::count(fp.sound.cut.begin(), fp.sound.cut.end(), sound) > 0;
  }
  // The check picture of switch i: dialog[4] for on and dialog[5] for off on the music and alert
  // switches, dialog[7] and dialog[6] on the background switch.
  Widget& Check(int i) { return t().forms["VosSet"].w("Command2", i); }
  // A left-button press at (5, 5) inside the named widget of the VosSet window, sent through the
  // input layer.
  void Click(const char* widget, int index) {
    t().input.Mouse(t(), "VosSet", widget, index,
                    MouseEvent{MouseEvent::Kind::Press, MouseButton::Left, 5, 5});
  }
};

TEST_F(SoundTest, TheTableOpensWithTheTuneLoopingAtFullVolume) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Device().effect, kTune);
  EXPECT_TRUE(Device().effectPlaying);
  EXPECT_TRUE(Device().effectLoops);
  // One level of 0, full volume, is set when the tune starts.
  EXPECT_EQ(Device().levelsSet, std::vector<int>{0});
  EXPECT_TRUE(t().sound.alertOn);
}

// Opening the audio device waits until the table is on screen; only the
// first showing starts the tune.
TEST_F(SoundTest, TheTuneStartsWhenTheTableFirstShows) {
  // TableStartup alone plays nothing; only OnTableShown starts the tune.
  ASSERT_TRUE(TableStartup(t(), kArgs));
  EXPECT_TRUE(Device().played.empty()) << "nothing sounds before the table shows";
  OnTableShown(t());
  EXPECT_EQ(Device().played, std::vector<std::string>{kTune});
  // With music switched off, a second OnTableShown leaves the tune stopped.
  ToggleSwitch(t(), kSwitchMusic);  // the user stops the tune
  OnTableShown(t());
  EXPECT_EQ(Device().CountOf(kTune), 1) << "a later showing leaves the switches as the user set them";
  EXPECT_FALSE(Device().effectPlaying);
}

TEST_F(SoundTest, WithoutAnAudioOutputTheTableStartsSilentlyWithAlertsOff) {
  // When the device fails at start, alertOn ends false and no level is set.
  Device().deviceFails = true;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(t().sound.alertOn);
  EXPECT_TRUE(Device().levelsSet.empty()) << "no volume for a voice that holds nothing";
  // Effects still ask and fail quietly; the warning is no longer asked for.
  PlayTableEffect(t(), kSoundRaise);
  PlayCountdownWarning(t());
  // The effect is still asked for (count 1) while the warning is not asked for at all (count 0).
  EXPECT_EQ(Device().CountOf(kSoundRaise), 1);
  EXPECT_EQ(Device().CountOf(kWarning), 0);
}

TEST_F(SoundTest, VolumeIsHundredthsOfADecibelBelowFullWithinZeroTo3000) {
  ASSERT_TRUE(Start());
  struct Case {
    int volume;
    int level;  // what reaches the device; 1 when nothing may
  };
  // The level is volume - 3000: 1234 gives -1766, 3000 gives 0 and 0 gives -3000. Volumes outside
  // 0..3000 (3001, -1, 30000) set no level, which these cases mark with 1.
  const Case cases[] = {{3000, 0}, {0, -3000}, {1234, -1766}, {3001, 1}, {-1, 1}, {30000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    Device().levelsSet.clear();
    SetEffectVolume(t(), c.volume);
    if (c.level == 1) {
      EXPECT_TRUE(Device().levelsSet.empty());
    } else {
      EXPECT_EQ(Device().levelsSet, std::vector<int>{c.level});
    }
  }
}

TEST_F(SoundTest, AnEffectEndsTheTuneAndMusicSwitchedBackOnRestartsIt) {
  ASSERT_TRUE(Start());
  // Effects and the tune share one voice, so the effect cuts the tune and does not loop.
  PlayTableEffect(t(), kSoundRaise);
  EXPECT_TRUE(Cut(kTune)) << "one shared voice: the click takes the tune's place";
  EXPECT_EQ(Device().effect, kSoundRaise);
  EXPECT_FALSE(Device().effectLoops);

  // The settings window opens first so the clicks reach its check widgets.
  MainButtonClick(t(), MainButton::SoundSettings);
  Click("Command2", kSwitchMusic);  // off: the voice stops
  EXPECT_FALSE(t().sound.musicOn);
  EXPECT_FALSE(Device().effectPlaying);
  // Cleared so the check below sees only the level set when music comes back.
  Device().levelsSet.clear();
  Click("Command2", kSwitchMusic);  // on: the tune again, from the start
  EXPECT_TRUE(t().sound.musicOn);
  EXPECT_EQ(Device().effect, kTune);
  EXPECT_TRUE(Device().effectPlaying);
  EXPECT_TRUE(Device().effectLoops);
  // The tune's restart sets full volume again along with the loop.
  EXPECT_EQ(Device().levelsSet, std::vector<int>{0});
  EXPECT_EQ(Check(kSwitchMusic).picture, t().ui.pictures.dialog[4]);
}

TEST_F(SoundTest, PhrasesOfDifferentSeatsSoundTogetherAndASecondFromOneSeatCutsTheFirst) {
  ASSERT_TRUE(Start());
  // Each position has its own phrase voice, so positions 2 and 5 sound together and neither
  // touches the shared voice.
  PlayVoice(t(), "vrl/1112005.wav", 2);
  PlayVoice(t(), "vrl/1002016.wav", 5);
  EXPECT_EQ(Device().voices[2], "vrl/1112005.wav");
  EXPECT_EQ(Device().voices[5], "vrl/1002016.wav");
  EXPECT_TRUE(Device().cut.empty());
  EXPECT_EQ(Device().effect, kTune) << "phrases leave the shared voice alone";
  EXPECT_TRUE(Device().effectPlaying);

  PlayVoice(t(), "vrl/1112007.wav", 2);
  // A second phrase on position 2 cuts only that position's first phrase.
  EXPECT_EQ(Device().cut, std::vector<std::string>{"voice2:vrl/1112005.wav"});
  EXPECT_EQ(Device().voices[5], "vrl/1002016.wav");

  // Positions 6 and -1 fall outside 0..5, so the played count does not grow.
  const size_t asked = Device().played.size();
  PlayVoice(t(), "vrl/1112005.wav", 6);
  PlayVoice(t(), "vrl/1112005.wav", -1);
  EXPECT_EQ(Device().played.size(), asked) << "positions outside 0..5 play nothing";
}

TEST_F(SoundTest, EffectsOffSilencesEffectsButNotPhrasesNorTheWarning) {
  ASSERT_TRUE(Start());
  ToggleSwitch(t(), kSwitchEffects);
  EXPECT_FALSE(t().sound.effectsOn);
  // All six table effects and the hand-settled sound stay silent once effects are off, while the
  // tune, phrases and warning go on.
  for (const char* effect : {kSoundRaise, kSoundLower, kSoundHint, kSoundPass, kSoundDeal,
                             kSoundOtherPlay}) {
    PlayTableEffect(t(), effect);
    EXPECT_EQ(Device().CountOf(effect), 0) << effect;
  }
  PlayHandSettled(t(), false);
  EXPECT_EQ(Device().CountOf(kSoundSettled), 0);
  EXPECT_EQ(Device().effect, kTune) << "the tune plays on";
  PlayVoice(t(), "vrl/1112005.wav", 3);
  EXPECT_EQ(Device().voices[3], "vrl/1112005.wav");
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 1);
}

TEST_F(SoundTest, TheWarningFollowsTheAlertSwitchAndADeviceFailure) {
  ASSERT_TRUE(Start());
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 1);
  // The alert switch gates the warning: off leaves the count at 1, on again raises it to 2.
  ToggleSwitch(t(), kSwitchAlert);
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 1);
  EXPECT_EQ(Check(kSwitchAlert).picture, t().ui.pictures.dialog[5]);
  ToggleSwitch(t(), kSwitchAlert);
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 2);

  // The device goes away: the next effect fails and the alert goes off,
  // which the window shows when it next opens.
  MainButtonClick(t(), MainButton::SoundSettings);
  // The second click closes the window; opening it showed the alert check on, dialog[4].
  MainButtonClick(t(), MainButton::SoundSettings);
  EXPECT_EQ(Check(kSwitchAlert).picture, t().ui.pictures.dialog[4]);
  Device().deviceFails = true;
  // A failing effect turns alertOn off, so the later warning is not asked for and the count stays
  // 2.
  PlayTableEffect(t(), kSoundRaise);
  EXPECT_FALSE(t().sound.alertOn);
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 2);
  MainButtonClick(t(), MainButton::SoundSettings);
  EXPECT_EQ(Check(kSwitchAlert).picture, t().ui.pictures.dialog[5]);
  // The user may switch it on again.
  Device().deviceFails = false;
  // Once the device works again, clicking the alert check turns it on and the warning plays,
  // making 3.
  Click("Command2", kSwitchAlert);
  PlayCountdownWarning(t());
  EXPECT_EQ(Device().CountOf(kWarning), 3);
}

// What the user can see and hear of a switch.
struct SwitchView {
  bool musicOn, effectsOn, alertOn, backgroundOn;
  int tablePicture;
  std::array<int, kSoundSwitches> checks;
  std::string effect;
  bool effectPlaying;
  // The defaulted == compares every member, so one changed check picture or a different effect
  // file makes two views unequal.
  bool operator==(const SwitchView&) const = default;
};

class SettingsWindowTest : public SoundTest {
 protected:
  // The view reads the four switches, the table picture Pic1, every check's picture and the shared
  // voice's file and state.
  SwitchView View() {
    SwitchView v{t().sound.musicOn, t().sound.effectsOn, t().sound.alertOn, t().sound.backgroundOn,
                 t().window.w("Pic1").picture, {}, Device().effect, Device().effectPlaying};
    for (int i = 0; i < kSoundSwitches; ++i) v.checks[i] = Check(i).picture;
    return v;
  }
};

// Command1 0 keeps and Command1 1 undoes; both close the window. Undo flips back only switches
// flipped an odd number of times, so two flips of effects kept still equal the view before.
TEST_F(SettingsWindowTest, KeepLeavesTheChangesAndUndoTakesBackOnlySwitchesFlippedOddTimes) {
  struct Case {
    const char* name;
    std::vector<int> flips;
    int button;
    bool changed;  // the view after closing differs from before opening
  };
  const Case cases[] = {
      {"music once, undone", {0}, 1, false},
      {"effects once, undone", {1}, 1, false},
      {"alert once, undone", {2}, 1, false},
      {"background once, undone", {3}, 1, false},
      {"music twice, undone", {0, 0}, 1, false},
      {"effects twice, undone", {1, 1}, 1, false},
      {"background twice, undone", {3, 3}, 1, false},
      {"all once, undone", {0, 1, 2, 3}, 1, false},
      {"all once, kept", {0, 1, 2, 3}, 0, true},
      {"effects once, kept", {1}, 0, true},
      {"effects twice, kept", {1, 1}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table and a fresh fake device each pass, so no switch or recorded sound carries
    // over.
    table = std::make_unique<Table>(fp.platform);
    fp.sound = fake::FakeSound{};
    ASSERT_TRUE(Start());
    MainButtonClick(t(), MainButton::SoundSettings);
    const SwitchView before = View();
    for (int i : c.flips) Click("Command2", i);
    const size_t askedBeforeClose = Device().played.size();
    Click("Command1", c.button);
    EXPECT_FALSE(t().forms["VosSet"].visible);
    EXPECT_EQ(View() == before, !c.changed);
    std::array<int, kSoundSwitches> times{};
    for (int i : c.flips) ++times[i];
    // When every switch was flipped an even number of times, closing adds no request to the
    // device, whichever button closed it.
    if (std::all_of(times.begin(), times.end(), [](int n) { return n % 2 == 0; })) {
      EXPECT_EQ(Device().played.size(), askedBeforeClose) << "an undo with nothing to undo is silent";
    }
    // The marks are cleared: a second undo changes nothing.
    const SwitchView after = View();
    // Opening again and pressing undo finds no marks, so the view stays as it was after closing.
    MainButtonClick(t(), MainButton::SoundSettings);
    Click("Command1", 1);
    EXPECT_EQ(View(), after);
  }
}

TEST_F(SettingsWindowTest, TheBackgroundSwitchSwapsTheTableOnlyInTheFullLayout) {
  StartAt(1280, 1024);
  MainButtonClick(t(), MainButton::SoundSettings);
  const auto& dialog = t().ui.pictures.dialog;
  EXPECT_EQ(Check(kSwitchBackground).picture, dialog[6]);
  EXPECT_TRUE(Check(kSwitchBackground).enabled);
  // In the full layout the switch swaps Pic1 between the on and off pictures, and its check
  // between dialog[7] and dialog[6].
  Click("Command2", kSwitchBackground);
  EXPECT_EQ(t().window.w("Pic1").picture, kBackgroundOnPicture);
  EXPECT_EQ(Check(kSwitchBackground).picture, dialog[7]);
  Click("Command2", kSwitchBackground);
  EXPECT_EQ(t().window.w("Pic1").picture, kBackgroundOffPicture);
  EXPECT_EQ(Check(kSwitchBackground).picture, dialog[6]);
  // The table picture stays under everything but the window's own border.
  for (const auto& [key, w] : t().window.widgets()) {
    if (key.first != "Pic1" && key.first != "SkinPart") {
      EXPECT_GT(w.z, t().window.w("Pic1").z) << key.first;
    }
  }

  // The reduced 800x600 layout keeps one background: a click changes nothing, the check is
  // disabled and undo also leaves the view as it was.
  table = std::make_unique<Table>(fp.platform);
  StartAt(800, 600);
  MainButtonClick(t(), MainButton::SoundSettings);
  const SwitchView before = View();
  Click("Command2", kSwitchBackground);
  EXPECT_EQ(View(), before) << "the reduced table has no other background";
  EXPECT_FALSE(Check(kSwitchBackground).enabled) << "and its switch says so";
  Click("Command1", 1);
  EXPECT_EQ(View(), before);
}

TEST_F(SettingsWindowTest, MainButtonThreeTogglesTheWindowOverTheTablesBottomRight) {
  for (ScreenSize screen : {ScreenSize{1280, 1024}, ScreenSize{800, 600}}) {
    SCOPED_TRACE(screen.width);
    table = std::make_unique<Table>(fp.platform);
    StartAt(screen.width, screen.height);
    Form& f = t().forms["VosSet"];
    MainButtonClick(t(), MainButton::SoundSettings);
    ASSERT_TRUE(f.visible);
    EXPECT_EQ(f.caption, "音效设置");
    // Inside this loop `table` names the Pic1 widget, not the fixture's Table.
    const Widget& table = t().window.w("Pic1");
    // Widget positions are in pixels from the window's origin; the form's are in twips, so Pic1's
    // edges are scaled by kTwipsPerPixel and offset by the window.
    const double left = t().window.left + table.left * kTwipsPerPixel;
    const double top = t().window.top + table.top * kTwipsPerPixel;
    const double right = left + table.width * kTwipsPerPixel;
    const double bottom = top + table.height * kTwipsPerPixel;
    EXPECT_GE(f.left, left);
    EXPECT_GE(f.top, top);
    EXPECT_LE(f.left + f.width, right);
    EXPECT_LE(f.top + f.height, bottom);
    // A centre right of and below the table's centre puts the window in its bottom-right quarter.
    EXPECT_GT(f.left + f.width / 2, (left + right) / 2) << "in the right half";
    EXPECT_GT(f.top + f.height / 2, (top + bottom) / 2) << "in the lower half";
    // Every check sits beside its caption, inside the window.
    for (int i = 0; i < kSoundSwitches; ++i) {
      const Widget& caption = f.w("Image1", i);
      const Widget& check = f.w("Command2", i);
      EXPECT_GT(check.left, caption.left + caption.width);
      // Check positions are pixels within the form, so the right edge is scaled to twips before
      // comparing with the form's width.
      EXPECT_LE((check.left + check.width) * kTwipsPerPixel, f.width);
    }
    for (int b = 0; b < 2; ++b) {
      EXPECT_LE((f.w("Command1", b).top + f.w("Command1", b).height) * kTwipsPerPixel, f.height);
    }
    MainButtonClick(t(), MainButton::SoundSettings);
    EXPECT_FALSE(f.visible);
  }
}

// Closing always leaves the voice stopped, but the device is sent a "stop" only when it works:
// count 1 when working, 0 when failing.
TEST_F(SoundTest, ClosingTheTableStopsTheSharedVoiceWhileTheDeviceWorks) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    table = std::make_unique<Table>(fp.platform);
    fp.sound = fake::FakeSound{};
    Device().deviceFails = fails;
    ASSERT_TRUE(Start());
    OnTableWindowClosing(t());
    EXPECT_EQ(Device().effectPlaying, false);
    EXPECT_EQ(Device().CountOf("stop"), fails ? 0 : 1);
  }
}

}  // namespace
}  // namespace vorlan::testing
