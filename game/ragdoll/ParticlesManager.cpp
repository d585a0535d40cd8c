#include "game/ragdoll/ParticlesManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

ParticlesManager* ParticlesManager::_instance = nullptr;
std::map<std::string, engine::Ref<ParticleElement>> ParticlesManager::elements_;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void ParticleElement::Describe(engine::FieldTable<ParticleElement>& t) {
  t.Field("_emissionCount", &ParticleElement::EmissionCount_)
      .Field("_maxStrength", &ParticleElement::MaxStrength_);
}

void ParticleElement::Awake() {
  system_ = gameObject().GetComponent<engine::ParticleSystem>();
  if (!system_) return;
  system_->playOnAwake = false;
  origLifeTime_ = system_->startLifetime;
  origSpeed_ = system_->startSpeed;
  origSize_ = system_->startSize;
}

void ParticleElement::Emit(engine::Vec3 position, float angle, float strength) {
  engine::Vec3 euler = transform().EulerAngles();
  transform().SetEulerAngles({euler.x, euler.y, angle});
  Emit(position, strength);
}

void ParticleElement::Emit(engine::Vec3 position, float strength) {
  if (!system_) return;
  transform().SetPosition(position);
  const float s = std::clamp(strength, 0.f, MaxStrength_);
  const int count = static_cast<int>(std::nearbyint(s * static_cast<float>(EmissionCount_)));
  system_->startLifetime = origLifeTime_ * s;
  system_->startSpeed = origSpeed_ * s;
  system_->startSize = origSize_ * s;
  if (count > 0) system_->Emit(count);
}

void ParticleElement::ChangeColor(bool isRed) {
  if (system_)
    system_->startColor = isRed ? engine::Color{0.686f, 0.196f, 0.196f, 1} : engine::Color{0, 0, 0, 1};
}

void ParticleElement::StopEffect() {
  if (system_) system_->Stop();
}

void ParticlesManager::Awake() {
  if (_instance) return;
  _instance = this;
  elements_.clear();
  for (ParticleElement* e : gameObject().GetComponentsInChildren<ParticleElement>(true))
    elements_[Lower(e->gameObject().Name())] = e;
}

void ParticlesManager::OnDestroy() {
  if (_instance != this) return;
  _instance = nullptr;
  elements_.clear();
}

ParticleElement* ParticlesManager::Get(const std::string& name) {
  auto it = elements_.find(Lower(name));
  return it == elements_.end() ? nullptr : it->second.Get();
}

void ParticlesManager::StopAllEffect() {
  for (auto& [name, e] : elements_)
    if (ParticleElement* live = e.Get()) live->StopEffect();
}

TW_REGISTER_COMPONENT(ParticleElement)
TW_REGISTER_COMPONENT(ParticlesManager)
