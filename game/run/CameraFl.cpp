#include "game/run/CameraFl.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

void CameraFl::Describe(engine::FieldTable<CameraFl>& t) {
  t.Field("_IsTargetFollow", &CameraFl::IsTargetFollow_)
      .Field("_time", &CameraFl::_time)
      .Field("_zoom", &CameraFl::_zoom);
}

void CameraFl::SetTarGet(engine::Transform* target) {
  Target_ = target ? &target->gameObject() : nullptr;
  if (!target) return;
  const engine::Vec3 p = target->Position();
  transform().SetPosition({p.x, p.y, kCameraZ});
  _originOrtho = kBaseOrtho;
}

engine::Transform* CameraFl::Target() const {
  engine::GameObject* o = Target_.Get();
  return o ? &o->transform() : nullptr;
}

float CameraFl::OrthoSize() const {
  engine::Camera* cam = engine::Camera::Main();
  return cam ? cam->orthographicSize : 0.f;
}

void CameraFl::SetOrthoSize(float size) {
  if (engine::Camera* cam = engine::Camera::Main()) cam->orthographicSize = size;
}

void CameraFl::LateUpdate() {
  engine::Transform* target = Target();
  if (!target || !IsTargetFollow_) return;
  const float dt = world().time().DeltaTime();
  const engine::Vec3 goal = target->Position();
  const engine::Vec3 from = transform().Position();

  // x and y only: the camera is pinned at z = -10, so depth is no part of the lag.
  _newPosi = {SmoothDamp(from.x, goal.x, Velocity_.x, _time, dt),
              SmoothDamp(from.y, goal.y, Velocity_.y, _time, dt), kCameraZ};
  Velocity_.z = 0;
  transform().SetPosition(_newPosi);

  const float lag = engine::Vec2::Distance(goal.xy(), _newPosi.xy());
  _newOrtho = _originOrtho * (1 + lag * _zoom);
  SetOrthoSize(SmoothDamp(OrthoSize(), _newOrtho, _orthoVelocity, _time, dt));
}

float CameraFl::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  if (!(dt > 0)) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  // Exact solution of x'' = -w^2 (x - target) - 2w x' over dt, with the
  // exponential e^-(w dt) replaced by its rational approximation.
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Landing past the target within one step is the approximation's overshoot
  // (a large dt); a critically damped spring only ever reaches it.
  if ((target - current) * (out - target) > 0) {
    out = target;
    velocity = 0;
  }
  return out;
}

TW_REGISTER_COMPONENT(CameraFl)
