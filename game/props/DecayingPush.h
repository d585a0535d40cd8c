#pragma once
// The push several hazards share: for step i = 0 .. frames - 1 the body gets
// force × (1 - i / frames) in `mode`, one step per physics step, then the
// push ends. Pushes on the same body add up. Start it on the hazard that
// causes it, so it stops with that hazard:
//   StartTask(DecayingPush(body, force, 5, mode, PushGone::Stop), "push");
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"

// What a push does once its body no longer exists: end at once, or let its
// remaining steps pass without effect.
enum class PushGone { Stop, Skip };

engine::Task DecayingPush(engine::Ref<engine::RigidBody> body, engine::Vec3 force, int frames,
                          engine::ForceMode mode, PushGone whenGone);
