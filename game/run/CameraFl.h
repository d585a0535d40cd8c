#pragma once
// The follow camera. It sits on the main camera's object, keeps the figure in
// view with a critically damped spring (velocity as state) and widens the view
// with the distance the figure runs ahead of it: size = base x (1 + d x zoom),
// smoothed by the same spring. The camera stays at z = -10.
//
// The widening stops at "_maxOrtho", so the figure stays readable, and with
// view bounds set (the map's play area) the view never shows what lies
// outside them.
//
// Scene fields (content keys in quotes): "_IsTargetFollow" (following on,
// default true), "_time" (smoothing time in seconds for position and size,
// default 1), "_zoom" (widening per world unit of lag, default 0.1),
// "_maxOrtho" (largest orthographic size, world units, default 12).
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class CameraFl : public engine::Component {
 public:
  bool IsTargetFollow_ = true;
  engine::Vec3 Velocity_{};  // world units per second; z stays 0
  engine::Vec3 _newPosi{};
  float _time = 1;
  float _newOrtho = 0;
  float _originOrtho = 0;  // becomes 8 when a target is set
  float _zoom = 0.1f;
  float _orthoVelocity = 0;
  float _maxOrtho = 12;

  static constexpr float kCameraZ = -10;
  static constexpr float kBaseOrtho = 8;

  static void Describe(engine::FieldTable<CameraFl>& t);

  // Follows `target` (null: stops following). With a target the camera jumps
  // to it at once, the base size becomes 8 and the spring starts at rest (no
  // drift left over from the last target). The target is watched, not
  // owned: when its object is destroyed the camera simply stops moving.
  void SetTarGet(engine::Transform* target);

  // Keeps the view inside this world rectangle (min < max on both axes);
  // where the rectangle is smaller than the view, the view is centred on it.
  void SetViewBounds(engine::Vec2 min, engine::Vec2 max);
  void ClearViewBounds() { hasBounds_ = false; }
  bool HasViewBounds() const { return hasBounds_; }
  // The followed transform, or null (none set, or its object destroyed).
  engine::Transform* Target() const;

  // The main camera's orthographic size (half the view height, world units);
  // 0 without a main camera, whose absence makes the setter do nothing.
  float OrthoSize() const;
  void SetOrthoSize(float size);

  void LateUpdate() override;

  // One step of the critically damped spring from `current` toward `target`
  // with smoothing time `smoothTime` (s) over `dt` (s), no speed limit;
  // `velocity` is the state. It never overshoots a still target. dt <= 0
  // leaves everything as it is (a paused game).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

 private:
  // The view's centre moved so the view (half-height `ortho`) stays inside the bounds.
  engine::Vec2 ClampToBounds(engine::Vec2 centre, float ortho) const;

  engine::Ref<engine::GameObject> Target_;
  engine::Vec3 lastView_{};  // where this component last put the camera
  bool hasBounds_ = false;
  engine::Vec2 boundsMin_{}, boundsMax_{};
};
