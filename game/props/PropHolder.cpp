/*
 * Holds one spot for a player's prop and turns taps on it into calls to the run controller.
 * GetProp stores a template and Reset swaps the placed copy for a fresh one. Update follows the
 * pointer from press to release, using Covers to test the spot.
 */
#include "game/props/PropHolder.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "game/props/Prop.h"
#include "game/run/GamePlayCTL.h"

void PropHolder::Describe(engine::FieldTable<PropHolder>& t) {
  t.Field("_PropTemplate", &PropHolder::PropTemplate_).Field("_ClickRadius", &PropHolder::ClickRadius_);
}

void PropHolder::GetProp(Prop* prop) {
  if (!prop) {
    engine::Log::Warning(
        engine::Cat("PropHolder ", gameObject().Path(), ": no prop template given; kept as it was"));
    return;
  }
  PropTemplate_ = prop;
  Reset(false);
}

void PropHolder::Reset(bool IsDesTroy) {
  // The old prop goes first, so the holder never tracks two. The reference is then cleared because
  // the early return below may leave the spot empty.
  if (engine::GameObject* prop = PropCurrent_.Get()) world().Destroy(prop);
  PropCurrent_ = nullptr;
  if (IsDesTroy || !PropTemplate_) return;
  // Upright at the holder, a sibling of it (under the map).
  PropCurrent_ = world().Instantiate(PropTemplate_->gameObject(), gameObject().Parent(),
                                     transform().Position(), engine::Quat{});
}

bool PropHolder::Covers(engine::Vec3 p) const {
  for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) {
    if (!c->Enabled()) continue;
    const engine::Bounds b = c->GetBounds();
    // The first enabled collider decides alone; further colliders and the click radius are not
    // consulted. Its bounding box is tested, so the empty corners around a round shape count too.
    return p.x >= b.Min().x && p.x <= b.Max().x && p.y >= b.Min().y && p.y <= b.Max().y;
  }
  const engine::Vec3 d = p - transform().Position();
  // Squared values avoid a root: with radius 1, an offset of (0.6, 0.7) gives 0.85 and counts.
  return d.x * d.x + d.y * d.y <= ClickRadius_ * ClickRadius_;
}

void PropHolder::Update() {
  engine::Input* input = world().GetSystem<engine::Input>();
  engine::Camera* cam = engine::Camera::Main();
  if (!input || !cam) return;
  if (!input->PointerPressed() && !input->PointerReleased()) return;
  const engine::Vec2 px = input->PointerPosition();
  // The map lies at z = 0, 10 units in front of the game camera.
  const float depth = -cam->transform().Position().z;
  const bool over = !input->PointerConsumed() && Covers(cam->ScreenToWorldPoint({px.x, px.y, depth}));
  // Handled before the release, so a press and release seen in the same frame still make a click.
  // A press elsewhere clears the flag, so sliding onto the holder does not count.
  if (input->PointerPressed()) pressed_ = over;
  if (input->PointerReleased()) {
    const bool click = pressed_ && over;
    pressed_ = false;
    if (click && GamePlayCTL::_instance) GamePlayCTL::_instance->GetPosiSetProp(this);
  }
}

TW_REGISTER_COMPONENT(PropHolder)
