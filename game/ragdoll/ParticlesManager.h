#pragma once
// The named hit effects of the scene (blood, dust, crash debris) and the
// manager that finds them by name. Each ParticleElement wraps one particle
// system that is re-aimed and re-scaled on every burst.
//
// The first manager created is _instance and owns the name table; it is
// cleared when that manager is destroyed. Names are looked up in lower case.
// Main thread only.
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
}

class ParticleElement : public engine::Component {
 public:
  int _emissionCount = 10;  // particles of a burst at strength 1
  float _maxStrength = 5;   // strengths above this act as this
  // Which start values a burst scales with its strength.
  bool _affectCount = true, _affectLifeTime = true, _affectSpeed = true, _affectSize = true;

  static void Describe(engine::FieldTable<ParticleElement>& t);
  void Awake() override;

  int EmissionCount() const { return _emissionCount; }

  // A burst at `position` (world), the effect turned to `angle` degrees about
  // z, scaled by `strength` (clamped to 0.._maxStrength): count, lifetime,
  // speed and size grow with it by the affect flags; strength 0 emits nothing
  // when the count is affected.
  void Emit(engine::Vec3 position, float angle, float strength);
  // The same, keeping the effect's current angle.
  void Emit(engine::Vec3 position, float strength);
  // Red blood, or black.
  void ChangeColor(bool isRed);
  // Stops the effect and removes its live particles.
  void StopEffect();

  // Values of the last burst (particles, seconds, units/s, units).
  int Count() const { return _count; }
  float LifeTime() const { return _lifeTime; }
  float Speed() const { return _speed; }
  float Size() const { return _size; }
  // The system's start values as read when the element was created.
  float OrigLifeTime() const { return _origLifeTime; }
  float OrigSpeed() const { return _origSpeed; }
  float OrigSize() const { return _origSize; }

 private:
  engine::ParticleSystem* system_ = nullptr;
  float _origLifeTime = 1, _origSpeed = 1, _origSize = 1;
  int _count = 0;
  float _lifeTime = 0, _speed = 0, _size = 0;
};

class ParticlesManager : public engine::Component {
 public:
  static ParticlesManager* _instance;

  void Awake() override;
  void OnDestroy() override;

  // The effect named `name` (any letter case), or null.
  static ParticleElement* Get(const std::string& name);
  // Stops every effect and clears its particles (at every reset of the run).
  void StopAllEffect();

 private:
  static std::map<std::string, engine::Ref<ParticleElement>> elements_;
};
