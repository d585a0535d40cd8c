/*
 * Runs a coroutine that copies random templates into the zone, one per pass, with a game-time
 * pause after each. Spawn first repairs the scene values through CheckValues, then replaces a
 * running drop task; ResetSpawn just stops it. Drop relies on those repairs for its ranges and its
 * template list.
 */
#include "game/props/Spawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

void Spawner::Describe(engine::FieldTable<Spawner>& t) {
  t.Field("_zone", &Spawner::_zone)
      .Field("_amount", &Spawner::_amount)
      .Field("_SpawnObjects", &Spawner::SpawnObjects_)
      .Field("_minDelay", &Spawner::_minDelay)
      .Field("_maxDelay", &Spawner::_maxDelay)
      .Field("_minStartSpeed", &Spawner::_minStartSpeed)
      .Field("_maxStartSpeed", &Spawner::_maxStartSpeed);
}

namespace {

// A value that must be a number >= 0; true when it had to be fixed.
bool FixNonNegative(float& v) {
  // NaN fails the first test and positive infinity the second, so both become 0 just as negatives
  // do.
  if (v >= 0 && std::isfinite(v)) return false;
  v = 0;
  return true;
}

}  // namespace

void Spawner::CheckValues() {
  // The check runs once per spawner, so values changed after the first Spawn are not repaired.
  if (checked_) return;
  checked_ = true;
  std::vector<std::string> fixes;
  if (_amount < 0) {
    _amount = 0;
    fixes.emplace_back("a negative amount drops nothing");
  }
  // The single | is deliberate in effect: || would skip the second value whenever the first had
  // been fixed.
  if (FixNonNegative(_minDelay) | FixNonNegative(_maxDelay)) fixes.emplace_back("delays below 0 count as 0");
  if (FixNonNegative(_minStartSpeed) | FixNonNegative(_maxStartSpeed))
    fixes.emplace_back("start speeds below 0 count as 0");
  // Compared after the fixes above, so both sides are finite: a minimum of 2 with a maximum of 1
  // gives 2 for both.
  if (_maxDelay < _minDelay) {
    _maxDelay = _minDelay;
    fixes.emplace_back("the longest delay is raised to the shortest");
  }
  if (_maxStartSpeed < _minStartSpeed) {
    _maxStartSpeed = _minStartSpeed;
    fixes.emplace_back("the highest start speed is raised to the lowest");
  }
  if (!(std::isfinite(_zone.x) && std::isfinite(_zone.y))) {
    _zone = {0, 0};
    fixes.emplace_back("a zone that is not a number drops at the spawner");
  }
  // Drop dereferences its pick without a null test, so empty slots have to go before the list is
  // used.
  std::erase(SpawnObjects_, nullptr);
  if (SpawnObjects_.empty() && _amount > 0) fixes.emplace_back("it has no templates to drop");
  for (const std::string& f : fixes)
    engine::Log::Warning(engine::Cat("Spawner ", gameObject().Path(), ": ", f));
}

void Spawner::Spawn() {
  CheckValues();
  StopTask(DoSpwawn_);
  DoSpwawn_ = StartTask(Drop(), "spawner-drop");
}

void Spawner::ResetSpawn() { StopTask(DoSpwawn_); }

engine::Task Spawner::Drop() {
  for (int i = 0; i < _amount; ++i) {
    if (SpawnObjects_.empty()) co_return;
    const int pick = engine::Random::Range(0, static_cast<int>(SpawnObjects_.size()));
    engine::RigidBody* tmpl = SpawnObjects_[static_cast<size_t>(pick)];
    const engine::Vec3 at = transform().Position();
    // The zone is centred on the spawner: at x 10 with a width of 4, copies land between 8 and 12.
    // Depth is set to 0 whatever the spawner's own z.
    const engine::Vec3 pos{at.x + engine::Random::Range(-_zone.x / 2, _zone.x / 2),
                           at.y + engine::Random::Range(-_zone.y / 2, _zone.y / 2), 0};
    const float angle = static_cast<float>(engine::Random::Range(0, 360));
    engine::GameObject* copy =
        world().Instantiate(tmpl->gameObject(), &gameObject(), pos, engine::Quat::Euler(0, 0, angle));
    if (copy) {
      if (!copy->ActiveSelf()) copy->SetActive(true);
      ListSpawn_.emplace_back(copy);
      // VelocityChange ignores mass, so the random value is the added downward speed itself.
      if (auto* body = copy->GetComponent<engine::RigidBody>())
        body->AddForce({0, -engine::Random::Range(_minStartSpeed, _maxStartSpeed), 0},
                       engine::ForceMode::VelocityChange);
    }
    // The pause also follows the last drop, so Dropping() can stay true for up to _maxDelay after
    // it.
    const double wait = engine::Random::Range(_minDelay, _maxDelay);
    co_await engine::GameSeconds(wait);
  }
}

TW_REGISTER_COMPONENT(Spawner)
