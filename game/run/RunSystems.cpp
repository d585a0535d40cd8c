/*
 * Installs the platform first and stops there if that fails, before any other system is added;
 * interface, physics and audio follow in that order.
 */
#include "game/run/RunSystems.h"

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Platform.h"
#include "engine/ui/UISystem.h"

bool InstallGameSystems(engine::App& app) {
  if (!engine::InstallPlatform(app)) return false;
  engine::World& world = app.world();
  world.AddSystem(std::make_unique<engine::ui::UISystem>());
  world.AddSystem(std::make_unique<engine::PhysicsWorld>(world));
  engine::InstallAudio(app);
  return true;
}
