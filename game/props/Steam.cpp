/*
 * Turns trigger enter and stay events alike into fading pushes through InJet, and starts the
 * showcase's slow time once.
 */
#include "game/props/Steam.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/props/DecayingPush.h"
#include "game/props/PropUtil.h"
#include "game/run/GamePlayCTL.h"

void Steam::Describe(engine::FieldTable<Steam>& t) {
  t.Field("_SteamFoece", &Steam::SteamFoece_)
      .Field("_ForceMode", &Steam::ForceMode_)
      .Field("_BounceFrames", &Steam::BounceFrames_)
      .Field("VectorForce", &Steam::VectorForce);
}

void Steam::InJet(engine::Collider& other) {
  // _isSlow latches before the call and is not cleared here, so later contacts do not ask for slow
  // time again.
  if (props::Showcase() && !_isSlow && other.gameObject().Layer() != kInterfaceLayer) {
    _isSlow = true;
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->ChangeSlowTime();
  }
  engine::RigidBody* body = other.AttachedRigidbody();
  if (!body) return;
  // Colliders without a rigid body have already returned, so they never reach the hit count.
  props::NoteHazardHit(&other.gameObject());
  StartTask(DecayingPush(body, VectorForce * SteamFoece_, BounceFrames_, ForceMode_, PushGone::Skip),
            "steam-push");
}

TW_REGISTER_COMPONENT(Steam)
