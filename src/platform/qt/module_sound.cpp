/*
 * Forwards each sound call to a device made by a separately loaded module, built on first use.
 * Device() looks up the module's create function once and keeps the device it returns, and every
 * public method goes through it, so without a device they return false or do nothing.
 */
#include "platform/qt/module_sound.h"
#include "platform/qt/module_factory.h"

namespace vorlan::qt {

// The module stays loaded to the end, as every module the program loads.
ModuleSound::~ModuleSound() = default;

SoundDevice* ModuleSound::Device() {
  if (tried_) return device_.get();
  // Set before the lookup, so a module that fails to load is not tried again on later calls.
  tried_ = true;
  auto create = reinterpret_cast<decltype(&vorlan_sound_create)>(
      ModuleFactory(modulePath_, "vorlan_sound_create", "the table plays silently"));
  if (!create) return nullptr;
  device_.reset(create(commonDir_.c_str()));
  return device_.get();
}

bool ModuleSound::Open() { return Device() && device_->Open(); }

bool ModuleSound::PlayEffect(const std::string& file, bool loop) {
  return Device() && device_->PlayEffect(file, loop);
}

void ModuleSound::StopEffect() {
  if (Device()) device_->StopEffect();
}

void ModuleSound::SetEffectLevel(int hundredthsDb) {
  if (Device()) device_->SetEffectLevel(hundredthsDb);
}

void ModuleSound::PlayVoice(const std::string& file, int position) {
  if (Device()) device_->PlayVoice(file, position);
}

}  // namespace vorlan::qt
