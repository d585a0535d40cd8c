/*
 * Passes each new contact of its object on to the run controller, when there is one.
 */
#include "game/ragdoll/SlowOnHit.h"

#include "engine/core/ComponentRegistry.h"
#include "game/run/GamePlayCTL.h"

void SlowOnHit::OnCollisionEnter(const engine::Collision& /*collision*/) {
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->ChangeSlowTime();
}

TW_REGISTER_COMPONENT(SlowOnHit)
