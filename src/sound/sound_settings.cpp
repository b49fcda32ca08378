#include "sound/sound_settings.h"

#include "app/table.h"
#include "props/prop_host.h"
#include "sound/sound_calls.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

constexpr int kWidth = 230, kHeight = 310;
constexpr int kBackground = 451;
constexpr int kFirstCaptionPicture = 466;  // one caption per switch
constexpr int kCaptionLeft = 24, kCaptionTop = 56, kCaptionStep = 50;
constexpr int kCaptionWidth = 96, kCaptionHeight = 24;
constexpr int kCheckWidth = 64, kCheckHeight = 26;
constexpr int kButtonWidth = 70, kButtonHeight = 29;

bool FullLayout(const Table& t) { return t.ui.scaleX == 1.0; }

bool SwitchIsOn(const Table& t, int i) {
  switch (i) {
    case kSwitchMusic: return t.sound.musicOn;
    case kSwitchEffects: return t.sound.effectsOn;
    case kSwitchAlert: return t.sound.alertOn;
    default: return t.sound.backgroundOn;
  }
}

void ShowCheck(Table& t, int i) {
  const auto& dialog = t.ui.pictures.dialog;
  const bool on = SwitchIsOn(t, i);
  const int picture = i == kSwitchBackground ? (on ? dialog[7] : dialog[6]) : (on ? dialog[4] : dialog[5]);
  LoadResourcePicture(t, t.forms[kSoundSettingsWindow].w(kSwitchBox, i), picture);
}

Form& SettingsWindow(Table& t) {
  Form& f = t.forms[kSoundSettingsWindow];
  if (f.find(kWindowBackground)) return f;
  SetUpSatelliteFrame(f, "音效设置", kBackground, kWidth, kHeight);
  Widget& keep = f.w(kSettingsButton, 0);
  Widget& undo = f.w(kSettingsButton, 1);
  PlaceWidget(keep, WidgetKind::Picture, 28, 264, kButtonWidth, kButtonHeight);
  PlaceWidget(undo, WidgetKind::Picture, keep.left + 1.4 * keep.width, keep.top, kButtonWidth,
              kButtonHeight);
  LoadResourcePicture(t, keep, t.ui.pictures.dialog[0]);
  LoadResourcePicture(t, undo, t.ui.pictures.dialog[2]);
  for (int i = 0; i < kSoundSwitches; ++i) {
    t.sound.switchChanged[i] = false;
    Widget& caption = f.w(kWindowPicture, i);
    PlaceWidget(caption, WidgetKind::Picture, kCaptionLeft, kCaptionTop + i * kCaptionStep,
                kCaptionWidth, kCaptionHeight);
    LoadResourcePicture(t, caption, kFirstCaptionPicture + i);
    Widget& check = f.w(kSwitchBox, i);
    PlaceWidget(check, WidgetKind::Picture, caption.left + caption.width + 20, caption.top + 3,
                kCheckWidth, kCheckHeight);
    // The check shows the switch as it is: a device that failed before the
    // window first opened has already turned the alert off.
    ShowCheck(t, i);
  }
  // The reduced table has no other background: its switch is shown faded
  // and takes no clicks.
  if (!FullLayout(t)) {
    f.w(kWindowPicture, kSwitchBackground).enabled = false;
    f.w(kSwitchBox, kSwitchBackground).enabled = false;
  }
  return f;
}

// What flipping switch `i` does, without its change mark. The plug-in hears
// of an undone alert switch too, or it would keep the setting just undone.
void Flip(Table& t, int i) {
  switch (i) {
    case kSwitchMusic:
      t.sound.musicOn = !t.sound.musicOn;
      if (t.sound.musicOn) {
        PlayTune(t);
      } else {
        StopEffect(t);
      }
      break;
    case kSwitchEffects:
      t.sound.effectsOn = !t.sound.effectsOn;
      break;
    case kSwitchAlert:
      t.sound.alertOn = !t.sound.alertOn;
      PropSoundState(t, t.sound.alertOn);
      break;
    case kSwitchBackground: {
      if (!FullLayout(t)) return;  // the reduced table has no other background
      t.sound.backgroundOn = !t.sound.backgroundOn;
      Widget& table = t.window.w(kTableBackdrop);
      LoadResourcePicture(t, table, t.sound.backgroundOn ? kBackgroundOnPicture : kBackgroundOffPicture);
      table.z = -1000;  // the table picture stays under everything
      break;
    }
    default:
      return;
  }
  ShowCheck(t, i);
}

}  // namespace

void ShowSoundSettings(Table& t) {
  Form& f = SettingsWindow(t);
  if (f.visible) {
    f.Hide();
  } else {
    // A failing device may have turned the alert off since the last look.
    for (int i = 0; i < kSoundSwitches; ++i) ShowCheck(t, i);
    // Its bottom-right part over the table picture's bottom-right corner.
    const Widget& table = t.window.w(kTableBackdrop);
    f.top = static_cast<int>(t.window.top + (table.top + table.height) * kTwipsPerPixel - 1.35 * f.height);
    f.left = static_cast<int>(t.window.left + (table.left + table.width) * kTwipsPerPixel - 1.1 * f.width);
    f.Show();
  }
  PropBankState(t, 2);
}

void ToggleSwitch(Table& t, int i) {
  if (i < 0 || i >= kSoundSwitches) return;
  t.sound.switchChanged[i] = !t.sound.switchChanged[i];
  Flip(t, i);
}

void CloseSoundSettings(Table& t, int b) {
  t.forms[kSoundSettingsWindow].Hide();
  if (b == 1) {
    for (int i = 0; i < kSoundSwitches; ++i) {
      if (t.sound.switchChanged[i]) Flip(t, i);
    }
  }
  t.sound.switchChanged.fill(false);
}

void RegisterSoundSettingsInput(Table& t) {
  auto leftPress = [](const MouseEvent& e) {
    return e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left;
  };
  t.input.OnMouse(kSoundSettingsWindow, kSwitchBox,
                  [leftPress](Table& t, int i, const MouseEvent& e) {
                    if (leftPress(e)) ToggleSwitch(t, i);
                  });
  t.input.OnMouse(kSoundSettingsWindow, kSettingsButton,
                  [leftPress](Table& t, int b, const MouseEvent& e) {
                    if (leftPress(e) && (b == 0 || b == 1)) CloseSoundSettings(t, b);
                  });
  for (const char* surface : {kWindowBackground, kCaption, kWindowPicture}) {
    t.input.OnMouse(kSoundSettingsWindow, surface, [leftPress](Table& t, int, const MouseEvent& e) {
      if (leftPress(e) && t.platform.startCaptionDrag)
        t.platform.startCaptionDrag(kSoundSettingsWindow);
    });
  }
}

}  // namespace vorlan
