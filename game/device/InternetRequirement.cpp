/*
 * Polls reachability on a game-time interval and applies the result to the overlay in every frame.
 * The spinner turns by unscaled time, so it keeps moving while game time is stopped.
 */
#include "game/device/InternetRequirement.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"

namespace services = engine::services;

void InternetRequirement::Describe(engine::FieldTable<InternetRequirement>& t) {
  t.Field("blockObj", &InternetRequirement::blockObj).Field("loadingObj", &InternetRequirement::loadingObj);
}

void InternetRequirement::Update() {
  const engine::Time& time = world().time();
  // The next check is set from the current time, not from the missed one: a check at 2.1 s allows
  // the next after 4.1 s.
  if (time.GameTime() > checkTime) {
    checkTime = time.GameTime() + kCheckInterval;
    // No device service (a tool, a test scene): nothing to warn about.
    auto* device = services::Device();
    disconnected = device && device->InternetReachability() == services::Reachability::NotReachable;
  }
  // Compared each frame, so an overlay switched by other code is put back, and SetActive is called
  // only on a difference.
  if (engine::GameObject* block = blockObj.Get(); block && block->ActiveSelf() != disconnected)
    block->SetActive(disconnected);
  if (disconnected) {
    if (engine::GameObject* spinner = loadingObj.Get())
      spinner->transform().Rotate({0, 0, kSpinSpeed * time.UnscaledDeltaTime()});
  }
}

TW_REGISTER_COMPONENT(InternetRequirement)
