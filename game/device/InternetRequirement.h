#pragma once
// Shows an overlay while the device has no network: every 2 s of game time
// it asks the device service whether any network is reachable, shows
// `blockObj` exactly while none is, and meanwhile spins `loadingObj` about
// its forward axis at -180 degrees per second of real time. Which objects
// those are is scene data (the game's is content/UI/NoInternet.json, a strip
// that leaves the screen below it usable: the run plays offline).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
template <typename C>
class FieldTable;
}  // namespace engine

class InternetRequirement : public engine::Component {
 public:
  static void Describe(engine::FieldTable<InternetRequirement>& t);
  static constexpr double kCheckInterval = 2;  // game seconds
  static constexpr float kSpinSpeed = -180.f;  // degrees per real second

  engine::Ref<engine::GameObject> blockObj;
  engine::Ref<engine::GameObject> loadingObj;
  bool disconnected = false;
  double checkTime = 0;  // game time of the next check

  void Update() override;
  // Has no effect.
  void Check() {}
};
