#include "engine/render/Platform.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Owns the renderer for the world's lifetime (systems are freed after every
// object, so textures held by components go first) and turns SDL events
// into input, window and lifecycle changes.
class PlatformSystem final : public System {
 public:
  PlatformSystem(App& app, std::unique_ptr<Renderer> renderer)
      : app_(app), renderer_(std::move(renderer)), lastCount_(SDL_GetPerformanceCounter()) {}
  ~PlatformSystem() override {
    if (gPlatform == this) gPlatform = nullptr;
  }

  static inline PlatformSystem* gPlatform = nullptr;

  Renderer& renderer() { return *renderer_; }
  void Attach(Input* input, RenderSystem* render) {
    input_ = input;
    render_ = render;
  }

  void PumpEvents();
  void EndFrame();
  void OnWorldClosing(World&) override { renderer_->BeginClosing(); }

 private:
  void SetPaused(bool paused);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  // Window coordinates (points) to frame pixels, through the letterbox.
  Vec2 WindowToFrame(float x, float y) const;
  void Pace();

  App& app_;
  std::unique_ptr<Renderer> renderer_;
  Input* input_ = nullptr;
  RenderSystem* render_ = nullptr;
  bool paused_ = false;
  bool minimized_ = false;
  Uint64 lastCount_;
};

Vec2 PlatformSystem::WindowToFrame(float x, float y) const {
  SDL_Window* w = renderer_->Window();
  int ww = renderer_->Width(), wh = renderer_->Height();
  int ow = ww, oh = wh;
  if (w) SDL_GetWindowSize(w, &ww, &wh);
  renderer_->OutputSize(ow, oh);
  float px = x * ow / std::max(1, ww), py = y * oh / std::max(1, wh);
  float fw = static_cast<float>(renderer_->Width()), fh = static_cast<float>(renderer_->Height());
  float scale = std::min(ow / fw, oh / fh);
  return {(px - (ow - fw * scale) * 0.5f) / scale, (py - (oh - fh * scale) * 0.5f) / scale};
}

void PlatformSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused && input_) input_->ReleaseAll();  // no release would reach us
  app_.world().SetApplicationPaused(paused);
}

void PlatformSystem::HandleWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      minimized_ = false;
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (renderer_->Headless()) break;
      int ow = 0, oh = 0;
      renderer_->OutputSize(ow, oh);
      if (ow != renderer_->Width() || oh != renderer_->Height()) {
        renderer_->Resize(ow, oh);
        Log::Info(Cat("Platform: frame resized to ", ow, "x", oh));
      }
      break;
    }
    default:
      break;
  }
}

void PlatformSystem::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        app_.RequestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        // The phone may take the render device away until we come back.
        SetPaused(true);
        if (render_) render_->SetSuspended(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (render_) render_->SetSuspended(false);
        SetPaused(false);
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
      case SDL_RENDER_DEVICE_RESET:
        renderer_->HandleDeviceReset();
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11) {
          renderer_->SetFullscreen(!renderer_->Fullscreen());
          Log::Info(renderer_->Fullscreen() ? "Platform: full screen" : "Platform: windowed");
          break;
        }
        if (input_) input_->InjectKeyDown(static_cast<Key>(e.key.keysym.sym));
        break;
      case SDL_KEYUP:
        if (input_ && e.key.keysym.sym != SDLK_F11) input_->InjectKeyUp(static_cast<Key>(e.key.keysym.sym));
        break;
      // Touch screens also send mouse events made from the fingers; the
      // finger stream is the one used for them.
      case SDL_MOUSEBUTTONDOWN:
        if (input_ && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input_->InjectPointerDown(WindowToFrame(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (input_ && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input_->InjectPointerUp(WindowToFrame(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (input_ && e.motion.which != SDL_TOUCH_MOUSEID)
          input_->InjectPointerMove(WindowToFrame(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!input_) break;
        // Finger positions are 0..1 over the window.
        int ww = renderer_->Width(), wh = renderer_->Height();
        if (renderer_->Window()) SDL_GetWindowSize(renderer_->Window(), &ww, &wh);
        Vec2 p = WindowToFrame(e.tfinger.x * ww, e.tfinger.y * wh);
        auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
        if (id == Input::kMouseId) id = -2;  // keep fingers apart from the mouse
        if (e.type == SDL_FINGERDOWN)
          input_->InjectPointerDown(p, id);
        else if (e.type == SDL_FINGERUP)
          input_->InjectPointerUp(p, id);
        else
          input_->InjectPointerMove(p, id);
        break;
      }
      default:
        break;
    }
  }
}

void PlatformSystem::EndFrame() {
  // The overlay (OnGUI) is drawn by the interface system's Render.
  if ((!render_ || !render_->Suspended()) && !minimized_) renderer_->PresentFrame();
  Pace();
}

void PlatformSystem::Pace() {
  if (app_.Options().headless) return;  // headless runs go as fast as they can
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 frame = freq / 60;
  // With vsync the present already waited; a hidden window or a renderer
  // without vsync is held to 60 fps here: sleep to ~1.5 ms before the
  // deadline, then spin (SDL_Delay alone jitters by a millisecond).
  bool vsyncPaced = !minimized_ && !(render_ && render_->Suspended()) && renderer_->VsyncOn();
  if (!vsyncPaced) {
    Uint64 deadline = lastCount_ + frame;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < deadline) {
      double msLeft = 1000.0 * static_cast<double>(deadline - now) / static_cast<double>(freq);
      if (msLeft > 1.5) SDL_Delay(static_cast<Uint32>(msLeft - 1.5));
      while (SDL_GetPerformanceCounter() < deadline) {
      }
      lastCount_ = deadline;
      return;
    }
  }
  lastCount_ = SDL_GetPerformanceCounter();
}

}  // namespace

bool InstallPlatform(App& app) {
  const AppOptions& o = app.Options();
  // Phones: landscape only, and the back button reaches the game as a key.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  RendererOptions ro;
  ro.width = o.width;
  ro.height = o.height;
  ro.headless = o.headless;
  ro.fullscreen = o.fullscreen;
  ro.title = o.title;
  auto renderer = Renderer::Create(ro);
  if (!renderer) {
    Log::Error("Platform: no renderer could be made; the game cannot start");
    return false;
  }
  World& world = app.world();
  auto* platform = world.AddSystem(std::make_unique<PlatformSystem>(app, std::move(renderer)));
  PlatformSystem::gPlatform = platform;
  auto* input = world.AddSystem(std::make_unique<Input>());
  auto* render = world.AddSystem(std::make_unique<RenderSystem>(platform->renderer()));
  platform->Attach(input, render);
  Log::Info(Cat("Platform: ", platform->renderer().BackendName(), " renderer, frame ",
                platform->renderer().Width(), "x", platform->renderer().Height(),
                o.headless ? " (headless)" : ""));

  app.beforeFrame = [platform] { platform->PumpEvents(); };
  app.afterFrame = [platform] { platform->EndFrame(); };
  std::string shot = o.screenshot;
  app.onExit = [platform, shot] {
    if (shot.empty()) return;
    if (platform->renderer().Screenshot(shot)) Log::Info(Cat("Screenshot written to ", shot));
  };
  return true;
}

Renderer* PlatformRenderer() {
  return PlatformSystem::gPlatform ? &PlatformSystem::gPlatform->renderer() : nullptr;
}

}  // namespace engine
