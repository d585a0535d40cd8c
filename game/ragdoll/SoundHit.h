#pragma once
// An impact sound on a scene object (a wall, a prop): when a body part of
// the figure hits it at 10 m/s or more, one clip of its own pool plays,
// louder with the speed (full volume at 30 m/s). Silent during the menu
// showcase and while the sound setting is off.
//
// Scene fields (content keys): "_AudioClip" (clip paths),
// "_minForceToSound", "_maxForceToSound" (m/s).
#include "engine/core/FieldTableFwd.h"
#include "game/ragdoll/RandomAudio.h"

class SoundHit : public RandomAudio {
 public:
  float _minForceToSound = 10;  // slowest hit that sounds, m/s
  float _maxForceToSound = 30;  // hit speed at full volume, m/s

  static void Describe(engine::FieldTable<SoundHit>& t);
  void OnCollisionEnter(const engine::Collision& collision) override;
};
