#include "platform/qt/qt_sound.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QtGlobal>
#include <cmath>
#include <cstdio>

namespace vorlan::qt {
namespace {

constexpr int kQuietestLevel = -3000;
constexpr int kVoiceHundredthsDb = -800;

bool gQuieted = false;
QtMessageHandler gEarlierHandler = nullptr;

void DropAudioServiceWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("PulseAudioService:"))) return;
  if (gEarlierHandler) {
    gEarlierHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

// Hundredths of a decibel to the linear gain Qt takes.
float GainOf(int hundredthsDb) { return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0)); }

}  // namespace

QtSound::QtSound(std::string commonDir) : commonDir_(std::move(commonDir)) {}
QtSound::~QtSound() = default;

bool QtSound::HasOutputDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void QtSound::QuietAudioServiceWarnings() {
  if (gQuieted) return;
  gQuieted = true;
  gEarlierHandler = qInstallMessageHandler(DropAudioServiceWarnings);
}

QString QtSound::PathOf(const std::string& file) const {
  return QString::fromStdString(commonDir_ + "/" + file);
}

QSoundEffect* QtSound::EffectOf(const std::string& file) {
  if (auto it = effects_.find(file); it != effects_.end()) return it->second.get();
  const QString path = PathOf(file);
  if (!QFileInfo(path).isFile()) return nullptr;
  auto effect = std::make_unique<QSoundEffect>();
  effect->setSource(QUrl::fromLocalFile(path));
  return effects_.emplace(file, std::move(effect)).first->second.get();
}

bool QtSound::PlayEffect(const std::string& file, bool loop) {
  StopEffect();
  effect_ = nullptr;
  if (!HasOutputDevice()) return false;
  effect_ = EffectOf(file);
  if (!effect_) return true;  // a missing file plays nothing and is no failure
  // A new sound starts at full volume, as a fresh buffer would.
  effect_->setVolume(GainOf(0));
  effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
  effect_->play();
  return true;
}

void QtSound::StopEffect() {
  // Qt's stop also rewinds: the next play starts from the beginning.
  if (effect_) effect_->stop();
}

void QtSound::SetEffectLevel(int hundredthsDb) {
  if (!effect_ || hundredthsDb < kQuietestLevel || hundredthsDb > 0) return;
  effect_->setVolume(GainOf(hundredthsDb));
}

void QtSound::PlayVoice(const std::string& file, int position) {
  if (position < 0 || position >= static_cast<int>(voices_.size())) return;
  auto& voice = voices_[position];
  if (voice) voice->stop();
  if (!HasOutputDevice()) return;
  const QString path = PathOf(file);
  if (!QFileInfo(path).isFile()) return;
  // One voice object per position, pointed at each new clip: the sample
  // cache shares decoded clips between positions.
  if (!voice) voice = std::make_unique<QSoundEffect>();
  voice->setSource(QUrl::fromLocalFile(path));
  voice->setLoopCount(1);
  voice->setVolume(GainOf(kVoiceHundredthsDb));
  voice->play();
}

}  // namespace vorlan::qt
