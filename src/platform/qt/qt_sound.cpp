#include "platform/qt/qt_sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <cmath>

namespace vorlan::qt {
namespace {

// Hundredths of a decibel to a linear gain.
float GainOf(int hundredthsDb) { return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0)); }

}  // namespace

QtSound::QtSound(std::string commonDir) : commonDir_(std::move(commonDir)) {}
QtSound::~QtSound() = default;

QSoundEffect* QtSound::Load(std::map<std::string, std::unique_ptr<QSoundEffect>>& cache,
                            const std::string& file) {
  auto it = cache.find(file);
  if (it != cache.end()) return it->second.get();
  const QString path = QString::fromStdString(commonDir_ + "/" + file);
  if (!QFileInfo(path).isFile()) return nullptr;  // missing files play nothing
  auto effect = std::make_unique<QSoundEffect>();
  effect->setSource(QUrl::fromLocalFile(path));
  QSoundEffect* raw = effect.get();
  cache.emplace(file, std::move(effect));
  return raw;
}

bool QtSound::PlayEffect(const std::string& file, bool loop) {
  if (current_) current_->stop();
  current_ = Load(effects_, file);
  if (!current_) return true;
  current_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
  current_->play();
  return current_->status() != QSoundEffect::Error;
}

void QtSound::StopEffect() {
  if (current_) current_->stop();
}

void QtSound::SetEffectVolume(int volume) {
  if (!current_ || volume < 0 || volume > 3000) return;
  current_->setVolume(GainOf(volume - 3000));
}

void QtSound::PlayVoice(const std::string& file, int position) {
  if (position < 0 || position >= 6) return;
  if (voiceCurrent_[position]) voiceCurrent_[position]->stop();
  voiceCurrent_[position] = Load(voices_[position], file);
  if (!voiceCurrent_[position]) return;
  voiceCurrent_[position]->setLoopCount(1);
  voiceCurrent_[position]->setVolume(GainOf(-800));
  voiceCurrent_[position]->play();
}

}  // namespace vorlan::qt
