/*
 * Gives the drawing tests a scene they can render without a window and compare pixel by pixel.
 * RenderScene joins a headless renderer to a world whose render system draws with it; a test
 * checks Ok(), adds a camera and shapes, calls Frame() and then reads pixels. At the default size
 * and camera, 180 pixels show 16 world units, so one unit is 11.25 pixels and the origin falls on
 * pixel (160, 90).
 */
#pragma once
// A small headless scene: a software renderer, a world with the render
// system, and helpers to place cameras and sprites and read pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {

// A plain rectangle drawing of `w` x `h` world units.
inline Json RectShape(float w, float h, const char* fill, float pixelsPerUnit = 20) {
  return Json{{"kind", "rectangle"}, {"size", {w, h}}, {"fill", fill}, {"pixelsPerUnit", pixelsPerUnit}};
}

// The tolerance holds for each channel separately, alpha included: at the default of 2, a red of
// 253 passes for 255 and 252 does not.
inline bool Near(Color32 got, Color32 want, int tolerance = 2) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

inline std::string Str(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// Works with anything that has a Pixel(x, y) method, so a fixture can pass *this. A braced colour
// needs parentheses around it, as its commas would otherwise split the macro's arguments. The
// do/while makes it a single statement, usable in an if without braces.
#define EXPECT_PIXEL(scene, x, y, want)                                                            \
  do {                                                                                             \
    ::engine::Color32 got_ = (scene).Pixel(x, y);                                                  \
    EXPECT_TRUE(::engine::testing::Near(got_, want))                                               \
        << "pixel (" << (x) << ", " << (y) << ") is " << ::engine::testing::Str(got_) << ", want " \
        << ::engine::testing::Str(want);                                                           \
  } while (0)

class RenderScene {
 public:
  explicit RenderScene(int width = 320, int height = 180) {
    RendererOptions o;
    o.width = width;
    o.height = height;
    o.headless = true;
    renderer = Renderer::Create(o);
    // World and render stay null here, so a test must check Ok() before it uses either.
    if (!renderer) return;
    world = std::make_unique<World>();
    render = world->AddSystem(std::make_unique<RenderSystem>(*renderer));
  }
  ~RenderScene() {
    world.reset();  // components first, then the renderer they drew with
    renderer.reset();
  }

  bool Ok() const { return renderer != nullptr; }

  // An orthographic camera at (x, y, -10) clearing to black.
  Camera* AddCamera(float x = 0, float y = 0, float orthographicSize = 8) {
    GameObject* o = world->CreateObject("Camera");
    o->transform().SetPosition({x, y, -10});
    Camera* c = o->AddComponent<Camera>();
    // This is half the height of the view: 8 shows 16 units from top to bottom.
    c->orthographicSize = orthographicSize;
    c->backgroundColor = Color::Black();
    return c;
  }

  SpriteRenderer* AddShape(const char* name, Vec3 position, Json shape) {
    GameObject* o = world->CreateObject(name);
    o->transform().SetPosition(position);
    SpriteRenderer* s = o->AddComponent<SpriteRenderer>();
    s->SetShape(std::move(shape));
    return s;
  }

  void Frame() { world->Frame(1.f / 60.f); }
  Color32 Pixel(int x, int y) { return renderer->ReadPixel(x, y); }

  // Declared before the world because the render system keeps using this renderer, so it must
  // outlive the world.
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
  // Owned by the world, and valid only as long as it.
  RenderSystem* render = nullptr;
};

}  // namespace engine::testing
