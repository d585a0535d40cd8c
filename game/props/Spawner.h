#pragma once
// Drops objects over an area after the launch: `_amount` copies of templates
// picked at random, each at a random point of the `_zone` rectangle centred
// on the spawner, turned a random whole number of degrees about z, given a
// downward start speed, with a random pause of game time between drops. The
// map starts it at the launch and stops it at every reset; what it dropped
// stays where it lies (parented to the spawner).
//
// Scene fields (content keys): "_zone" (width, height; m), "_amount",
// "_SpawnObjects" (templates, each with a RigidBody), "_minDelay",
// "_maxDelay" (s), "_minStartSpeed", "_maxStartSpeed" (m/s).
// Bad values are fixed with one warning: a negative amount drops nothing,
// negative delays or speeds count as 0, a maximum below its minimum is
// raised to it; without templates nothing drops.
//
// Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {
class RigidBody;
}

class Spawner : public engine::Component {
 public:
  engine::Vec2 _zone{1, 1};
  int _amount = 10;
  std::vector<engine::RigidBody*> SpawnObjects_;
  float _minDelay = 0, _maxDelay = 1;
  float _minStartSpeed = 0, _maxStartSpeed = 10;
  std::vector<engine::Ref<engine::GameObject>> ListSpawn_;  // every object dropped so far
  engine::TaskHandle DoSpwawn_;

  static void Describe(engine::FieldTable<Spawner>& t);

  // Starts the drop task from the first drop (a running one is stopped first).
  void Spawn();
  // Stops the drop task; dropped objects stay.
  void ResetSpawn();
  bool Dropping() const { return TaskRunning(DoSpwawn_); }

 private:
  engine::Task Drop();
  void CheckValues();
  bool checked_ = false;
};
