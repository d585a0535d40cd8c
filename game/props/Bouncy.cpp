/*
 * Turns a hit into a fading push that runs as a task of this component, so disabling the component
 * ends pushes still under way.
 */
#include "game/props/Bouncy.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "game/props/DecayingPush.h"
#include "game/props/PropUtil.h"

void Bouncy::Describe(engine::FieldTable<Bouncy>& t) {
  t.Field("_BounceForce", &Bouncy::BounceForce_)
      .Field("_ForceMode", &Bouncy::ForceMode_)
      .Field("_BounceFrames", &Bouncy::BounceFrames_);
}

void Bouncy::OnCollisionEnter(const engine::Collision& c) {
  if (c.contacts.empty() || !c.rigidbody || !Enabled()) return;
  // The offset is not normalised, so contacts farther from the centre push harder: 0.5 to the
  // right with force 3000 starts at 1500 along x.
  const engine::Vec3 d = c.contacts.front().point - transform().Position();
  const engine::Vec3 force{d.x * BounceForce_, d.y * BounceForce_, 0};
  props::NoteHazardHit(c.gameObject);
  StartTask(DecayingPush(c.rigidbody, force, BounceFrames_, ForceMode_, PushGone::Stop), "bouncy-push");
}

void Bouncy::OnDisable() { StopAllTasks(); }

TW_REGISTER_COMPONENT(Bouncy)
