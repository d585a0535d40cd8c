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
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
}

class ParticleElement : public engine::Component {
 public:
  int EmissionCount_ = 10;  // particles of a burst at strength 1
  float MaxStrength_ = 5;   // strengths above this act as this

  static void Describe(engine::FieldTable<ParticleElement>& t);
  void Awake() override;

  // A burst at `position` (world), the effect turned to `angle` degrees about
  // z, scaled by `strength` (clamped to 0..MaxStrength_): count, lifetime,
  // speed and size grow with it; strength 0 emits nothing.
  void Emit(engine::Vec3 position, float angle, float strength);
  // The same, keeping the effect's current angle.
  void Emit(engine::Vec3 position, float strength);
  // Red blood, or black.
  void ChangeColor(bool isRed);
  void StopEffect();

 private:
  engine::ParticleSystem* system_ = nullptr;
  float origLifeTime_ = 1, origSpeed_ = 1, origSize_ = 1;
};

class ParticlesManager : public engine::Component {
 public:
  static ParticlesManager* _instance;

  void Awake() override;
  void OnDestroy() override;

  // The effect named `name` (any letter case), or null.
  static ParticleElement* Get(const std::string& name);
  // Stops every effect (at every reset of the run).
  void StopAllEffect();

 private:
  static std::map<std::string, engine::Ref<ParticleElement>> elements_;
};
