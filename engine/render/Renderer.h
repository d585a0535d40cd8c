#pragma once
// The one renderer of the application, on SDL_Renderer. Every frame is drawn
// into one target texture of the frame size; PresentFrame copies it to the
// window. Screenshots and test readback read that target, so they are the
// same on every backend and never depend on the window.
//
// Scaled textures are filtered linearly on GPU renderers and sampled nearest
// on the software renderer (headless runs), where filtering doubles the cost.
//
// Coordinates of every draw call are frame pixels: origin at the top-left,
// x right, y down, (Width(), Height()) at the bottom-right. Colours are
// engine::Color (0..1, straight alpha). Angles are degrees, clockwise on
// screen.
//
// Lifetime: made once by InstallPlatform (or by a test), lives until the
// platform shuts down. Textures it hands out die with it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Image.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const RectF&) const = default;
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Same layout as SDL_Vertex, so batches go to SDL without copying.
struct Vertex {
  Vec2 position;  // frame pixels
  Color32 color;
  Vec2 uv;  // 0..1 over the texture
};

enum class BlendMode { Alpha, Additive, None };

// Optional parts of a textured draw.
struct DrawParams {
  std::optional<RectF> src{};  // texels of the texture; whole texture when empty
  Color tint = Color::White();
  float angleDegrees = 0;       // clockwise about the pivot
  std::optional<Vec2> pivot{};  // pixels from dst's top-left; dst's centre when empty
  bool flipX = false, flipY = false;
  BlendMode blend = BlendMode::Alpha;
};

struct RendererOptions {
  int width = 1280, height = 720;  // frame size in pixels (the window's size at start)
  // No display: the software renderer on SDL's dummy video driver.
  bool headless = false;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Tumblewreck";
};

class Renderer {
 public:
  // Null (with an error line) when SDL can make neither window nor renderer.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer made last that is still alive (whatever order renderers die
  // in), or null (no display at all).
  static Renderer* Current();
  // The renderer goes away soon (its world is closing): textures it made are
  // no longer destroyed one by one but all together with it, so a texture
  // that the last frame's queued drawing still uses does not make SDL draw
  // that frame first. Nothing drawn after this is shown.
  void BeginClosing() { closing_ = true; }

  // --- frame -------------------------------------------------------------
  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  // Changes the frame size (the window was resized, or a test wants another
  // resolution). The frame is cleared. Sizes below 1 are refused.
  void Resize(int width, int height);
  // Starts a frame: binds the frame target and fills it with `clear`.
  void BeginFrame(Color clear = Color::Black());
  // Copies the frame to the window, letterboxed, and presents it. Headless:
  // does nothing. The frame keeps its pixels until the next BeginFrame.
  void PresentFrame();
  // Bumped whenever the frame size changes (layout caches compare it).
  std::uint32_t SizeVersion() const { return sizeVersion_; }

  // --- drawing (frame pixels, see the top) ------------------------------
  void FillRect(const RectF& rect, Color color);
  void DrawRectOutline(const RectF& rect, Color color);
  void DrawLine(Vec2 a, Vec2 b, Color color);
  void DrawTexture(const Texture& texture, const RectF& dst, const DrawParams& params = {});
  // Triangles; `indices` empty means consecutive triples of `vertices`.
  // `texture` null draws vertex colours only.
  void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                    std::span<const int> indices = {}, BlendMode blend = BlendMode::Alpha);
  // Clipping: every draw is clipped to the intersection of the pushed rects
  // (nested panels). Push/Pop must pair within a frame.
  void PushClip(const RectF& rect);
  void PopClip();

  // --- textures ------------------------------------------------------------
  // A texture from content by path without extension: "Sprites/Button" is
  // the first Sprites/Button.png in the content roots, else a drawing
  // Sprites/Button.json (a vector shape, see ShapeRaster.h). Loaded once and
  // cached for the renderer's life; null (one warning per path) when missing.
  const Texture* LoadTexture(std::string_view path);
  // A vector drawing given inline (a sprite's "shape" value), rasterised
  // once per distinct drawing and cached; null (one warning) when invalid.
  const Texture* ShapeTexture(const Json& drawing);
  // Queues a drawing to be rasterised in the background (see ShapeCache.h)
  // from the second frame on, so its first ShapeTexture costs an upload
  // only. Components call it as they are made, for pictures they may show later.
  void PrepareShape(const Json& drawing);
  const ShapeCache* Shapes() const { return shapeCache_.get(); }
  // Owned textures (labels, pictures made at run time). The surface is not
  // freed. Null when SDL refuses.
  std::unique_ptr<Texture> CreateTexture(SDL_Surface* surface,
                                         float pixelsPerUnit = Texture::kDefaultPixelsPerUnit);
  std::unique_ptr<Texture> CreateTexture(const Image& image,
                                         float pixelsPerUnit = Texture::kDefaultPixelsPerUnit);
  // A white disc with a soft edge, for particles and debug dots.
  const Texture& SoftDot();
  // A 1x1 white texture (flat tinted quads through DrawGeometry).
  const Texture& White();

  // --- readback ------------------------------------------------------------
  // The whole frame as it is now.
  Image ReadFrame();
  // One pixel of the frame; transparent black outside it.
  Color32 ReadPixel(int x, int y);
  // Writes the frame to `path`: JPEG for .jpg/.jpeg, otherwise PNG. Folders
  // are made as needed. False (with an error line) on failure.
  bool Screenshot(const std::string& path);

  // --- platform ------------------------------------------------------------
  bool Headless() const { return headless_; }
  // Presenting waits for the display's refresh.
  bool VsyncOn() const { return vsync_; }
  SDL_Renderer* Native() const { return renderer_; }
  SDL_Window* Window() const { return window_; }
  // Name of SDL's backend ("software", "opengl", "opengles2", ...).
  std::string BackendName() const;
  // Size of the window's drawable area in pixels (the frame size headless).
  // SDL's own output size reports the bound target, so this asks the window.
  void OutputSize(int& width, int& height) const;
  void SetFullscreen(bool fullscreen);
  bool Fullscreen() const;
  // The render device lost its textures (phones): the frame target and every
  // cached texture are made again; owners of their own textures watch
  // DeviceGeneration() and recreate theirs.
  void HandleDeviceReset();
  std::uint32_t DeviceGeneration() const { return deviceGeneration_; }
  // Frame draw calls so far (benchmarks and tests of batching).
  std::uint64_t DrawCalls() const { return drawCalls_; }

 private:
  Renderer() = default;
  bool MakeTarget();
  void BindTarget();
  void ApplyClip();
  std::unique_ptr<Texture> LoadUncached(const std::string& key, bool isShape);
  friend class Texture;
  // Decodes a picture file into a texture now; null (with a warning) when it does not read.
  std::unique_ptr<Texture> DecodeFile(const std::string& file);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  int width_ = 0, height_ = 0;
  bool headless_ = false;
  bool closing_ = false;
  bool vsync_ = false;
  bool smoothScaling_ = true;  // linear filtering of scaled textures
  std::uint32_t sizeVersion_ = 0;
  std::uint32_t deviceGeneration_ = 0;
  std::uint64_t drawCalls_ = 0;
  std::vector<RectF> clips_;
  // Key: content path, or "#shape:" + the drawing's JSON text.
  std::unordered_map<std::string, std::unique_ptr<Texture>> cache_;
  std::unordered_map<std::string, Json> shapeSources_;  // inline drawings, for device resets
  std::unique_ptr<ShapeCache> shapeCache_;              // made at the first PrepareShape
  std::uint64_t framesBegun_ = 0;
  std::unique_ptr<Texture> softDot_, white_;
};

}  // namespace engine
