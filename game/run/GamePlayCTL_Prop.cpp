// Prop placement's side of the run controller. STAND-IN: the placement mode
// (camera overview, prop shop, choosing a prop for the tapped holder) is not
// built yet, so a tapped holder is only reported.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/props/PropHolder.h"
#include "game/run/GamePlayCTL.h"

void GamePlayCTL::GetPosiSetProp(PropHolder* holder) {
  if (!holder) return;
  engine::Log::Info(engine::Cat("GamePlayCTL: prop holder ", holder->gameObject().Name(),
                                " tapped (prop placement is not built yet)"));
}
