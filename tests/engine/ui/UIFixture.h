#pragma once
// A small interface scene: a world with Input, optionally a headless
// software renderer with the render system, and the UI system; a canvas at
// the design size on a frame a quarter of it (480 x 270), so one canvas unit
// is a quarter pixel and canvas (x, y) lands on pixel (240 + x/4, 135 - y/4).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISystem.h"

namespace engine::ui::testing {

constexpr int kFrameW = 480, kFrameH = 270;

class UIScene {
 public:
  explicit UIScene(bool withRenderer = true, int width = kFrameW, int height = kFrameH) {
    if (withRenderer) {
      RendererOptions o;
      o.width = width;
      o.height = height;
      o.headless = true;
      renderer = Renderer::Create(o);
    }
    world = std::make_unique<World>();
    input = world->AddSystem(std::make_unique<Input>());
    if (renderer) render = world->AddSystem(std::make_unique<RenderSystem>(*renderer));
    ui = world->AddSystem(std::make_unique<UISystem>());
    if (!renderer) ui->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    GameObject* c = world->CreateObject("Canvas");
    canvas = c->AddComponent<Canvas>();
  }
  ~UIScene() {
    world.reset();  // components first, then the renderer they drew with
    renderer.reset();
  }

  GameObject* Add(const char* name, Vec2 position, GameObject* parent = nullptr) {
    GameObject* o = world->CreateObject(name, parent ? parent : &canvas->gameObject());
    o->transform().SetLocalPosition({position.x, position.y, 0});
    return o;
  }
  UISprite* AddSprite(const char* name, Vec2 position, Vec2 size, Color color, GameObject* parent = nullptr) {
    UISprite* s = Add(name, position, parent)->AddComponent<UISprite>();
    s->size = size;
    s->color = color;
    return s;
  }

  void Frame(float dt = 1.f / 60.f) { world->Frame(dt); }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frame pixel of a canvas point.
  static Vec2 Pixel(Vec2 canvasPoint) { return {240 + canvasPoint.x / 4, 135 - canvasPoint.y / 4}; }
  Color32 PixelAt(Vec2 canvasPoint) {
    Vec2 p = Pixel(canvasPoint);
    return renderer->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  void Tap(Vec2 canvasPoint) { input->InjectTap(Pixel(canvasPoint)); }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
  Input* input = nullptr;
  RenderSystem* render = nullptr;
  UISystem* ui = nullptr;
  Canvas* canvas = nullptr;
};

inline bool Near(Color32 got, Color32 want, int tolerance = 3) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

inline std::string Str(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace engine::ui::testing
