#pragma once
// Cameras. The main camera is orthographic: its transform gives the position
// (it looks along +z from z = -10 in the game), orthographicSize is half the
// view height in world units. Background cameras use a field of view and
// draw chosen layers (cullingMask) with perspective, so deeper objects move
// less: parallax. Cameras draw in ascending `depth`; the first one that
// clears fills the frame with its background colour.
//
// Screen points are frame pixels (origin top-left, y down) with z = distance
// in world units in front of the camera, along its forward axis.
#include <cstdint>
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Ray.h"

namespace engine {

// A camera's projection frozen for one frame size; cheap to copy.
struct CameraView {
  Vec3 position;
  Quat rotation;
  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float width = 1280, height = 720;  // frame pixels

  // (x, y) in frame pixels, z = depth in front of the camera.
  Vec3 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec3 screen) const;
  // Frame pixels per world unit for something `depth` units in front.
  float PixelsPerUnit(float depth) const;
  // Camera turn about z in degrees (sprites are drawn turned back by it).
  float AngleZ() const { return rotation.AngleZ(); }
};

enum class CameraClear { SolidColor = 0, Nothing = 1 };

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  bool orthographic = true;
  float orthographicSize = 5;  // half the view height, world units (> 0)
  float fieldOfView = 60;      // vertical, degrees (perspective only)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;                          // draw order: lower first
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: draws physics layer n
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  static void Describe(FieldTable<Camera>& t);

  // The main camera of the running world: the active one tagged
  // "MainCamera", else the first active orthographic one, else any; null
  // when the world has none.
  static Camera* Main();
  // Active, enabled cameras of `world`, by depth (stable).
  static std::vector<Camera*> AllCameras(const World& world);

  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }
  void SetCullingLayers(std::initializer_list<int> layers);

  // Conversions against the current frame size (the renderer's, else
  // 1280x720 when nothing renders).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the screen point (x, y in frame pixels).
  Ray ScreenPointToRay(Vec2 screen) const;
  float Aspect() const;

  CameraView View() const;
  CameraView View(float width, float height) const;
  // Frame size used by the conversions.
  static Vec2 FrameSize();

  void Awake() override;

 private:
  bool registered_ = false;
};

}  // namespace engine
