/*
 * Applies a linearly fading force as a task, looking the body up again after each wait because it
 * may be destroyed in between.
 */
#include "game/props/DecayingPush.h"

engine::Task DecayingPush(engine::Ref<engine::RigidBody> body, engine::Vec3 force, int frames,
                          engine::ForceMode mode, PushGone whenGone) {
  for (int i = 0; i < frames; ++i) {
    engine::RigidBody* rb = body.Get();
    if (rb) {
      // Five frames give factors 1, 0.8, 0.6, 0.4 and 0.2.
      rb->AddForce(force * (1.f - static_cast<float>(i) / static_cast<float>(frames)), mode);
    } else if (whenGone == PushGone::Stop) {
      co_return;
    }
    co_await engine::NextFixedStep();
  }
}
