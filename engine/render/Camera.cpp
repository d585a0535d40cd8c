/*
 * Maps between world and frame pixels and keeps the list of cameras that Main and AllCameras
 * search. A camera enters the list in Awake and leaves it in its destructor. The list is shared by
 * all worlds, so both searches filter by world and skip inactive cameras. The point and ray
 * conversions take a fresh CameraView, which copies the transform and projection settings, and do
 * the arithmetic on that.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

TW_ENUM_RANGE(engine::CameraClear, 0, 1);

namespace engine {
namespace {

std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

// ------------------------------------------------------------ CameraView

Vec3 CameraView::WorldToScreen(Vec3 world) const {
  Vec3 local = rotation.Inverse() * (world - position);
  if (orthographic) {
    // With a height of 720 and an orthographicSize of 5 this is 72 pixels per unit, so in a frame
    // 1280 wide a point one unit to the right lands at x = 712. The y term is subtracted because
    // screen y runs down.
    float k = PixelsPerUnit(0);
    return {width * 0.5f + local.x * k, height * 0.5f - local.y * k, local.z};
  }
  if (local.z <= 1e-6f) return {width * 0.5f, height * 0.5f, local.z};  // behind: no sensible point
  float k = PixelsPerUnit(local.z);
  return {width * 0.5f + local.x * k, height * 0.5f - local.y * k, local.z};
}

Vec3 CameraView::ScreenToWorld(Vec3 screen) const {
  float k = PixelsPerUnit(orthographic ? 0 : std::max(screen.z, 1e-6f));
  Vec3 local{(screen.x - width * 0.5f) / k, (height * 0.5f - screen.y) / k, screen.z};
  return position + rotation * local;
}

float CameraView::PixelsPerUnit(float depth) const {
  if (orthographic) return height / (2.f * std::max(orthographicSize, 1e-6f));
  float t = std::tan(std::clamp(fieldOfView, 1e-3f, 179.f) * 0.5f * kDeg2Rad);
  // Half the frame height covers t * depth units: at 60 degrees, height 720 and depth 10 that is
  // about 62 pixels per unit. The lower bounds keep the divisor above zero.
  return height / (2.f * t * std::max(depth, 1e-6f));
}

// ---------------------------------------------------------------- Camera

Camera::Camera() = default;

Camera::~Camera() {
  // A camera that never woke up is not in the list.
  if (!registered_) return;
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Camera::Describe(FieldTable<Camera>& t) {
  t.Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor);
}

void Camera::Awake() {
  if (!registered_) Registry().push_back(this);
  registered_ = true;
}

Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  Camera* firstOrtho = nullptr;
  Camera* any = nullptr;
  // A tagged camera ends the search at once; the fallbacks are the earliest in the list, which is
  // in the order the cameras woke up.
  for (Camera* c : Registry()) {
    if (&c->world() != w || !c->IsActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!firstOrtho && c->orthographic) firstOrtho = c;
    if (!any) any = c;
  }
  return firstOrtho ? firstOrtho : any;
}

std::vector<Camera*> Camera::AllCameras(const World& world) {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (&c->world() == &world && c->IsActiveAndEnabled()) out.push_back(c);
  // Cameras of equal depth keep the order in which they woke up.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::SetCullingLayers(std::initializer_list<int> layers) {
  cullingMask = 0;
  // Layers outside 0..31 are skipped, as shifting by them would be undefined. Layers 0 and 3 give
  // a mask of 9.
  for (int l : layers)
    if (l >= 0 && l < 32) cullingMask |= 1u << l;
}

Vec2 Camera::FrameSize() {
  if (Renderer* r = Renderer::Current()) return r->Size();
  return {1280, 720};
}

float Camera::Aspect() const {
  Vec2 s = FrameSize();
  return s.x / s.y;
}

CameraView Camera::View() const {
  Vec2 s = FrameSize();
  return View(s.x, s.y);
}

CameraView Camera::View(float width, float height) const {
  CameraView v;
  v.position = transform().Position();
  v.rotation = transform().Rotation();
  v.orthographic = orthographic;
  v.orthographicSize = orthographicSize;
  v.fieldOfView = fieldOfView;
  v.nearClip = nearClipPlane;
  v.width = width;
  v.height = height;
  return v;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return View().WorldToScreen(world); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return View().ScreenToWorld(screen); }

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  CameraView v = View();
  Vec3 origin = v.ScreenToWorld({screen.x, screen.y, nearClipPlane});
  // Orthographic rays all run parallel to the camera's forward axis, while perspective rays fan
  // out from its position through the point on the near plane.
  Vec3 direction = orthographic ? v.rotation * Vec3::Forward() : (origin - v.position).Normalized();
  return {origin, direction};
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::Camera, "Camera")
