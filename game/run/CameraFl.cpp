#include "game/run/CameraFl.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

void CameraFl::Describe(engine::FieldTable<CameraFl>& t) {
  t.Field("_IsTargetFollow", &CameraFl::IsTargetFollow_)
      .Field("_time", &CameraFl::_time)
      .Field("_zoom", &CameraFl::_zoom)
      .Field("_maxOrtho", &CameraFl::_maxOrtho);
}

void CameraFl::SetTarGet(engine::Transform* target) {
  Target_ = target ? &target->gameObject() : nullptr;
  if (!target) return;
  const engine::Vec3 p = target->Position();
  Velocity_ = {};
  _orthoVelocity = 0;
  _originOrtho = kBaseOrtho;
  const engine::Vec2 at = ClampToBounds(p.xy(), OrthoSize() > 0 ? OrthoSize() : kBaseOrtho);
  _newPosi = {p.x, p.y, kCameraZ};
  lastView_ = {at.x, at.y, kCameraZ};
  transform().SetPosition(lastView_);
}

void CameraFl::SetViewBounds(engine::Vec2 min, engine::Vec2 max) {
  if (!(min.x < max.x && min.y < max.y)) {
    hasBounds_ = false;
    return;
  }
  hasBounds_ = true;
  boundsMin_ = min;
  boundsMax_ = max;
}

engine::Vec2 CameraFl::ClampToBounds(engine::Vec2 c, float ortho) const {
  if (!hasBounds_) return c;
  engine::Camera* cam = engine::Camera::Main();
  const float aspect = cam ? cam->Aspect() : 16.f / 9.f;
  const float halfH = ortho, halfW = ortho * aspect;
  auto axis = [](float v, float half, float lo, float hi) {
    if (hi - lo <= 2 * half) return (lo + hi) / 2;
    return std::clamp(v, lo + half, hi - half);
  };
  return {axis(c.x, halfW, boundsMin_.x, boundsMax_.x), axis(c.y, halfH, boundsMin_.y, boundsMax_.y)};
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
  // Moved by someone else (the prop placement view): follow on from there.
  const engine::Vec3 here = transform().Position();
  if (here.x != lastView_.x || here.y != lastView_.y) _newPosi = {here.x, here.y, kCameraZ};

  // x and y only: the camera is pinned at z = -10, so depth is no part of the lag.
  // The spring runs on the free position (_newPosi); only the view is clamped,
  // so the spring does not wind up against the edge of the bounds.
  _newPosi = {SmoothDamp(_newPosi.x, goal.x, Velocity_.x, _time, dt),
              SmoothDamp(_newPosi.y, goal.y, Velocity_.y, _time, dt), kCameraZ};
  Velocity_.z = 0;

  const float lag = engine::Vec2::Distance(goal.xy(), _newPosi.xy());
  _newOrtho = _originOrtho * (1 + lag * _zoom);
  if (_maxOrtho > 0) _newOrtho = std::min(_newOrtho, _maxOrtho);
  float ortho = SmoothDamp(OrthoSize(), _newOrtho, _orthoVelocity, _time, dt);
  if (_maxOrtho > 0 && ortho > _maxOrtho) {
    ortho = _maxOrtho;
    _orthoVelocity = 0;
  }
  SetOrthoSize(ortho);
  const engine::Vec2 view = ClampToBounds(_newPosi.xy(), ortho);
  lastView_ = {view.x, view.y, kCameraZ};
  transform().SetPosition(lastView_);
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
