#pragma once
// A marker for interface panels that must hold the run back: while any object
// carrying an enabled BlocksLaunch is active in the hierarchy, neither the
// start button nor the space key starts the force bar or launches. Content
// puts it on the root of each such panel (vehicle and character shops today;
// pause, settings and shops later). No fields.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class World;
}

class BlocksLaunch : public engine::Component {
 public:
  // Some panel of `world` that blocks the launch is open.
  static bool AnyOpen(const engine::World& world);
};
