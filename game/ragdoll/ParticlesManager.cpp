/*
 * Keeps the particle effects below one manager object in a static table by lower-case name and
 * fires bursts from them. The manager that becomes _instance fills the table in Awake, Get reads
 * it, and the same manager empties it in OnDestroy. An element reads its system's start values
 * once in Awake; each burst computes its values from those, stores them for the getters and writes
 * them to the system before it emits.
 */
#include "game/ragdoll/ParticlesManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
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
  t.Field("_emissionCount", &ParticleElement::_emissionCount)
      .Field("_maxStrength", &ParticleElement::_maxStrength)
      .Field("_affectCount", &ParticleElement::_affectCount)
      .Field("_affectLifeTime", &ParticleElement::_affectLifeTime)
      .Field("_affectSpeed", &ParticleElement::_affectSpeed)
      .Field("_affectSize", &ParticleElement::_affectSize);
}

void ParticleElement::Awake() {
  system_ = gameObject().GetComponent<engine::ParticleSystem>();
  if (!system_) return;
  system_->playOnAwake = false;
  _origLifeTime = system_->startLifetime;
  _origSpeed = system_->startSpeed;
  _origSize = system_->startSize;
}

void ParticleElement::Emit(engine::Vec3 position, float angle, float strength) {
  engine::Vec3 euler = transform().EulerAngles();
  // Only z is replaced; the tilt about x and y stays as the scene set it.
  transform().SetEulerAngles({euler.x, euler.y, angle});
  Emit(position, strength);
}

void ParticleElement::Emit(engine::Vec3 position, float strength) {
  transform().SetPosition(position);
  // Each burst restarts from the original values, so scaling never builds up from one burst to the
  // next.
  _count = _emissionCount;
  _lifeTime = _origLifeTime;
  _speed = _origSpeed;
  _size = _origSize;
  // NaN would pass std::clamp untouched; treat it as no strength.
  const float s = std::isnan(strength) ? 0.f : std::clamp(strength, 0.f, _maxStrength);
  if (_affectCount) {
    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
    const double c = static_cast<double>(s) * _emissionCount;
    // With 10 particles, strength 0.25 gives c = 2.5 and stays at 2, while 0.75 gives 7.5 and goes
    // up to 8 because 7 is odd.
    double r = std::floor(c);
    const double frac = c - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    _count = static_cast<int>(r);
  }
  if (_affectLifeTime) _lifeTime *= s;
  if (_affectSpeed) _speed *= s;
  if (_affectSize) _size *= s;
  // The getters report the burst's values even when the object has no particle system.
  if (!system_) return;
  system_->startLifetime = _lifeTime;
  system_->startSpeed = _speed;
  system_->startSize = _size;
  if (_count > 0) system_->Emit(_count);
}

void ParticleElement::ChangeColor(bool isRed) {
  if (system_)
    system_->startColor = isRed ? engine::Color{0.686f, 0.196f, 0.196f, 1} : engine::Color{0, 0, 0, 1};
}

void ParticleElement::StopEffect() {
  // Live particles go too: smoke and blood of the last run must not float
  // over the next one.
  if (system_) system_->Stop(true, true);
}

void ParticlesManager::Awake() {
  if (_instance) return;
  _instance = this;
  elements_.clear();
  // When two effects share a name apart from letter case, the later one in this list replaces the
  // earlier.
  for (ParticleElement* e : gameObject().GetComponentsInChildren<ParticleElement>(true))
    elements_[Lower(e->gameObject().Name())] = e;
}

void ParticlesManager::OnDestroy() {
  // A manager that never became _instance must leave the table alone, since it belongs to the
  // first one.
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
