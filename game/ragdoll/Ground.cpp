#include "game/ragdoll/Ground.h"

void Ground::Describe(engine::FieldTable<Ground>& t) {
  t.Field("_particleName", &Ground::_particleName)
      .Field("_minForceToParticle", &Ground::_minForceToParticle)
      .Field("_UseSpeedUp", &Ground::UseSpeedUp_)
      .Field("_force", &Ground::_force)
      .Field("frame", &Ground::frame)
      .Field("time", &Ground::time);
}

TW_REGISTER_COMPONENT(Ground)
