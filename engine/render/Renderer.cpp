/*
 * Wraps an SDL window and renderer: drawing goes into an off-screen target texture, which
 * PresentFrame scales into the window and ReadFrame reads back. Drawing methods bind that target
 * first and map the engine's colours, blend modes and vertices to SDL's. Sprites come from PNG
 * files, JSON drawings or inline shapes and stay in a cache keyed by path or shape text, failures
 * included. A PNG is normally sized from its header and decoded later. After a device reset the
 * native textures are replaced inside the cached objects, so pointers handed out by the cache stay
 * valid.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/core/LiveInstances.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ShapeRaster.h"

namespace engine {
namespace {

// A function-local static is built on first use, so the registry does not depend on the
// initialisation order of other globals.
LiveInstances<Renderer>& Renderers() {
  static LiveInstances<Renderer> renderers;
  return renderers;
}

// DrawGeometry casts Vertex arrays to SDL_Vertex without copying, so size and field offsets have
// to match exactly.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

// Width and height from a PNG file's header (signature, then the IHDR chunk),
// without decoding it; nullopt when the file does not start like a PNG.
std::optional<std::pair<int, int>> PngSize(const std::string& file) {
  // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of "IHDR", then the width
  // at 16 and the height at 20.
  unsigned char h[24];
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
  std::fclose(f);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!read || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
  // PNG stores integers high byte first: bytes 0, 0, 1, 44 give 256 + 44 = 300. Each byte is
  // widened to unsigned before the shift, so a high byte of 128 or more does not run into a sign
  // bit.
  auto be32 = [&](int at) {
    return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) |
           std::uint32_t{h[at + 3]};
  };
  const std::uint32_t w = be32(16), hgt = be32(20);
  // The decoder refuses what a texture cannot hold; those are decoded now.
  if (w == 0 || hgt == 0 || w > 16384 || hgt > 16384) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(w), static_cast<int>(hgt)};
}

// Clamping comes before the conversion, so 1.2 gives 255 instead of wrapping; 0.5 gives 127.5,
// rounded to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_BlendMode ToSdl(BlendMode b) {
  switch (b) {
    case BlendMode::Alpha:
      return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
      return SDL_BLENDMODE_ADD;
    case BlendMode::None:
      return SDL_BLENDMODE_NONE;
  }
  // Reached just for a value cast from outside the enum.
  return SDL_BLENDMODE_BLEND;
}

}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, float pixelsPerUnit)
    : texture_(texture), width_(width), height_(height), pixelsPerUnit_(pixelsPerUnit) {}

// Keeps the file name and the header's size, with no native texture yet. The renderer is
// remembered because Decode needs it later, so it has to outlive this object.
Texture::Texture(Renderer& renderer, std::string file, int width, int height, float pixelsPerUnit)
    : texture_(nullptr),
      width_(width),
      height_(height),
      pixelsPerUnit_(pixelsPerUnit),
      decoder_(&renderer),
      pendingFile_(std::move(file)) {}

// Fills in a deferred picture. It is const because decoding happens on first use through const
// references, and the members it changes are a cache of the file's content.
void Texture::Decode() const {
  const std::string file = std::move(pendingFile_);
  // A moved-from string has an unspecified value. Clearing it before the decode also means a file
  // that fails leaves no name behind to try again.
  pendingFile_.clear();
  auto decoded = decoder_->DecodeFile(file);
  if (!decoded) return;  // DecodeFile wrote the warning
  // The temporary takes the old handle and destroys it, so the new one has a single owner. owner_
  // is not copied, which is why the destructor falls back to decoder_.
  std::swap(texture_, decoded->texture_);
  width_ = decoded->width_;
  height_ = decoded->height_;
}

Texture::~Texture() {
  // A closing renderer frees its textures all at once.
  const Renderer* owner = owner_ ? owner_ : decoder_;
  // closing_ is read through the pointer, so a texture that holds a native handle must be
  // destroyed while its renderer object still exists.
  if (texture_ && !(owner && owner->closing_)) SDL_DestroyTexture(texture_);
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->headless_ = options.headless;
  // Holds the request for now; it is cleared below when the software fallback is taken or the
  // renderer reports no vsync.
  r->vsync_ = options.vsync && !options.headless;
  if (options.headless) {
    // No display: the dummy driver, and a plain memory framebuffer (a GL
    // streaming texture behind it costs 70-110 ms at start and ~3 ms per present).
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  } else {
    // A headless renderer made earlier in this process must not keep the
    // window on the dummy driver.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  // SDL picks its video driver when the subsystem starts, so the hints above have to be set before
  // this call.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(Cat("Renderer: SDL video could not start: ", SDL_GetError()));
    return nullptr;
  }
  const int w = std::max(1, options.width), h = std::max(1, options.height);
  Uint32 windowFlags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.headless) {
    windowFlags |= SDL_WINDOW_HIDDEN;
  } else {
    windowFlags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                windowFlags);
  if (!r->window_) {
    Log::Error(Cat("Renderer: no window: ", SDL_GetError()));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  if (options.headless) {
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  } else {
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (r->vsync_) flags |= SDL_RENDERER_PRESENTVSYNC;
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, flags);
    if (!r->renderer_) {
      Log::Warning(
          Cat("Renderer: no accelerated renderer (", SDL_GetError(), "), using the software renderer"));
      r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
      r->vsync_ = false;
    }
  }
  if (!r->renderer_) {
    Log::Error(Cat("Renderer: no renderer: ", SDL_GetError()));
    SDL_DestroyWindow(r->window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r->renderer_, &info) == 0) {
    if (!(info.flags & SDL_RENDERER_PRESENTVSYNC)) r->vsync_ = false;
    // Filtered scaling is free on a GPU; SDL's software path pays about twice
    // the frame for it, and that renderer only serves headless runs.
    r->smoothScaling_ = !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  // The frame follows the window's drawable size (high-DPI screens), which is
  // the requested size for headless runs.
  r->width_ = w;
  r->height_ = h;
  int ow = w, oh = h;
  // OutputSize falls back to width_ and height_, so they are set before it is called. A window of
  // 1280x720 points on a screen with two pixels per point gives a 2560x1440 frame.
  if (!options.headless) r->OutputSize(ow, oh);
  r->width_ = std::max(1, ow);
  r->height_ = std::max(1, oh);
  if (!r->MakeTarget()) {
    Log::Error(Cat("Renderer: no frame target: ", SDL_GetError()));
    SDL_DestroyRenderer(r->renderer_);
    SDL_DestroyWindow(r->window_);
    // The destructor still runs on this object, so the handles are cleared to keep it from
    // releasing them and the subsystem again.
    r->renderer_ = nullptr;
    r->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // Registered last, so Current cannot return a renderer that is still being set up.
  Renderers().Add(r.get());
  return r;
}

// The order matters: BeginClosing comes before the caches are dropped, since Texture's destructor
// leaves the native handle alone once closing_ is set. The SDL renderer goes after the caches and
// before the window it draws to.
Renderer::~Renderer() {
  Renderers().Remove(this);
  BeginClosing();
  shapeCache_.reset();  // stops its worker
  cache_.clear();
  softDot_.reset();
  white_.reset();
  // SDL_DestroyRenderer drops the queued drawing and frees every texture
  // left, the frame target among them. Unbinding the target there queues
  // two small commands after the queue was freed (about 100 bytes that SDL
  // never frees); sanitizer builds, which must end with nothing left, free
  // the target first instead, which draws what is queued.
#if defined(__SANITIZE_ADDRESS__)
  if (target_) SDL_DestroyTexture(target_);
#endif
  target_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (renderer_ || window_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Renderer* Renderer::Current() { return Renderers().Newest(); }

// Replaces the frame target with one of width_ x height_, which the caller sets first. On failure
// the old target is already gone and target_ is null. On success the frame is black, since a new
// target's content is undefined.
bool Renderer::MakeTarget() {
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
  if (!target_) return false;
  // The copy in PresentFrame should replace what is in the window; blending would let the frame's
  // alpha darken it over the black background.
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  ++sizeVersion_;
  BindTarget();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  return true;
}

// Called at the start of each drawing and readback method. The comparison keeps that cheap and
// avoids needless target switches.
void Renderer::BindTarget() {
  if (SDL_GetRenderTarget(renderer_) != target_) {
    SDL_SetRenderTarget(renderer_, target_);
    ApplyClip();  // clip state is per target in SDL
  }
}

void Renderer::Resize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Warning(Cat("Renderer: refused frame size ", width, "x", height));
    return;
  }
  // An unchanged size returns early, which keeps the frame's pixels and leaves sizeVersion_ alone.
  if (width == width_ && height == height_) return;
  int oldW = width_, oldH = height_;
  width_ = width;
  height_ = height;
  if (!MakeTarget()) {
    Log::Error(Cat("Renderer: no frame target at ", width, "x", height, ": ", SDL_GetError()));
    // MakeTarget destroyed the old target before it failed, so restoring the size is not enough: a
    // target has to be made again, and its content starts out black.
    width_ = oldW;
    height_ = oldH;
    MakeTarget();
  }
}

void Renderer::BeginFrame(Color clear) {
  // Drawings are rasterised ahead from the second frame on: the first one
  // (start-up) is not made to share its core with the worker.
  if (++framesBegun_ == 2 && shapeCache_) shapeCache_->Start();
  BindTarget();
  // Clips left pushed by the previous frame are dropped, or they would go on hiding parts of this
  // one.
  clips_.clear();
  ApplyClip();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), Byte(clear.a));
  SDL_RenderClear(renderer_);
}

void Renderer::PresentFrame() {
  if (headless_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The bars beside the letterboxed frame are not covered by the copy, so the window is cleared to
  // black first.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // Letterbox the frame into the window keeping its aspect.
  int ow = width_, oh = height_;
  OutputSize(ow, oh);
  // The smaller ratio makes the whole frame fit. A 1280x720 frame in a 1920x1200 window has ratios
  // 1.5 and 1.67; 1.5 gives 1920x1080, placed 60 pixels down.
  float scale = std::min(static_cast<float>(ow) / width_, static_cast<float>(oh) / height_);
  SDL_FRect dst{(ow - width_ * scale) * 0.5f, (oh - height_ * scale) * 0.5f, width_ * scale, height_ * scale};
  SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  // Returns to the frame target, and with it the current clip, so that drawing after the present
  // does not land in the window.
  BindTarget();
}

// ---------------------------------------------------------------- drawing

void Renderer::FillRect(const RectF& rect, Color color) {
  // Blend mode and draw colour are renderer-wide state that the other drawing methods change too,
  // so they are set on each call.
  BindTarget();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(renderer_, &r);
  ++drawCalls_;
}

void Renderer::DrawRectOutline(const RectF& rect, Color color) {
  BindTarget();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderDrawRectF(renderer_, &r);
  ++drawCalls_;
}

void Renderer::DrawLine(Vec2 a, Vec2 b, Color color) {
  BindTarget();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
  ++drawCalls_;
}

void Renderer::DrawTexture(const Texture& texture, const RectF& dst, const DrawParams& p) {
  // A draw that would show nothing returns before any state changes and does not count in
  // drawCalls_.
  if (!texture.Native() || dst.w == 0 || dst.h == 0 || p.tint.a <= 0) return;
  BindTarget();
  SDL_Texture* t = texture.Native();
  // Tint, alpha and blend mode are stored on the SDL texture, which sprites share, so each draw
  // sets them anew; otherwise the last user's tint would show.
  SDL_SetTextureColorMod(t, Byte(p.tint.r), Byte(p.tint.g), Byte(p.tint.b));
  SDL_SetTextureAlphaMod(t, Byte(p.tint.a));
  SDL_SetTextureBlendMode(t, ToSdl(p.blend));
  SDL_Rect src{};
  const SDL_Rect* srcPtr = nullptr;
  if (p.src) {
    src = {static_cast<int>(std::lround(p.src->x)), static_cast<int>(std::lround(p.src->y)),
           static_cast<int>(std::lround(p.src->w)), static_cast<int>(std::lround(p.src->h))};
    // Rounding to whole texels can shrink a thin source to nothing: a width of 0.4 becomes 0, and
    // the draw is skipped.
    if (src.w <= 0 || src.h <= 0) return;
    srcPtr = &src;
  }
  SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
  // SDL wants a positive size; a negative one is a mirror.
  bool flipX = p.flipX, flipY = p.flipY;
  // With x = 100 and w = -40 the rectangle becomes x = 60, w = 40 and the mirror is toggled, so a
  // sprite that already had flipX set ends up unmirrored.
  if (d.w < 0) d.x += d.w, d.w = -d.w, flipX = !flipX;
  if (d.h < 0) d.y += d.h, d.h = -d.h, flipY = !flipY;
  // fmod keeps the sign, so -450 gives -90 and then 270. Angles within a thousandth of a degree of
  // a full turn count as unturned and can take the plain copy.
  float angle = std::fmod(p.angleDegrees, 360.f);
  if (angle < 0) angle += 360.f;
  bool turned = angle > 1e-3f && angle < 360.f - 1e-3f;
  if (!turned && !flipX && !flipY) {
    SDL_RenderCopyF(renderer_, t, srcPtr, &d);  // the plain blit is much cheaper in software
  } else {
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_FPoint center{d.w * 0.5f, d.h * 0.5f};
    // The pivot is measured from the caller's corner, which a negative size has moved. With dst.x
    // = 100, w = -40 and pivot 10, d.x is 60 and the centre becomes 10 - (60 - 100) = 50, still
    // screen x 110.
    if (p.pivot) center = {p.pivot->x - (d.x - dst.x), p.pivot->y - (d.y - dst.y)};
    SDL_RenderCopyExF(renderer_, t, srcPtr, &d, turned ? angle : 0.0, &center,
                      static_cast<SDL_RendererFlip>(flip));
  }
  ++drawCalls_;
}

void Renderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices, BlendMode blend) {
  if (vertices.empty()) return;
  BindTarget();
  SDL_Texture* t = texture ? texture->Native() : nullptr;
  if (t) {
    // Vertex colours carry the tint here, so the modulation that DrawTexture may have left on the
    // texture is reset to neutral.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, ToSdl(blend));
  } else {
    // Without a native texture the geometry is filled with its vertex colours, and SDL then takes
    // the blend mode from the renderer.
    SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
  }
  // Without indices the vertices are read in order, three to a triangle.
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                     static_cast<int>(vertices.size()), indices.empty() ? nullptr : indices.data(),
                     static_cast<int>(indices.size()));
  ++drawCalls_;
}

// Stores the overlap with the clip below it, so a nested clip cannot show more than its parent.
// {80, 0, 50, 50} inside {0, 0, 100, 100} becomes {80, 0, 20, 50}. Without overlap an empty
// rectangle is still pushed, so each push keeps its matching PopClip.
void Renderer::PushClip(const RectF& rect) {
  RectF r = rect;
  if (!clips_.empty()) {
    const RectF& o = clips_.back();
    float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
    r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clips_.push_back(r);
  ApplyClip();
}

void Renderer::PopClip() {
  if (clips_.empty()) {
    Log::Warning("Renderer: PopClip without PushClip");
    return;
  }
  clips_.pop_back();
  ApplyClip();
}

void Renderer::ApplyClip() {
  if (!renderer_) return;
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const RectF& c = clips_.back();
  int x0 = static_cast<int>(std::lround(c.x)), y0 = static_cast<int>(std::lround(c.y));
  // Edges are rounded instead of the size, so clips that touch share the same pixel edge. x = 10.4
  // with w = 10.4 gives edges 10 and 21, a width of 11; rounding the width itself would give 10.
  int x1 = static_cast<int>(std::lround(c.x + c.w)), y1 = static_cast<int>(std::lround(c.y + c.h));
  if (x1 <= x0 || y1 <= y0) {
    // An empty clip must hide everything; SDL would treat w = 0 as "no clip"
    // on some backends, so clip to one pixel outside the frame instead.
    SDL_Rect none{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &none);
    return;
  }
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &r);
}

// ---------------------------------------------------------------- textures

std::unique_ptr<Texture> Renderer::CreateTexture(SDL_Surface* surface, float pixelsPerUnit) {
  // The surface is copied into the texture and stays the caller's to free. Null gives null without
  // a log line.
  if (!surface) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) {
    Log::Error(Cat("Renderer: texture of ", surface->w, "x", surface->h, " refused: ", SDL_GetError()));
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, smoothScaling_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  auto texture = std::make_unique<Texture>(t, surface->w, surface->h, pixelsPerUnit);
  texture->owner_ = this;
  return texture;
}

std::unique_ptr<Texture> Renderer::CreateTexture(const Image& image, float pixelsPerUnit) {
  if (image.Empty()) return nullptr;
  // The surface borrows the image's pixels, so the image has to live until SDL_FreeSurface. The
  // const_cast is needed by SDL's signature; the pixels are just read. RGBA32 means R, G, B, A in
  // memory order on either byte order.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error(Cat("Renderer: image surface refused: ", SDL_GetError()));
    return nullptr;
  }
  auto t = CreateTexture(s, pixelsPerUnit);
  SDL_FreeSurface(s);
  return t;
}

std::unique_ptr<Texture> Renderer::LoadUncached(const std::string& key, bool isShape) {
  if (isShape) {
    // ShapeTexture stores the drawing under this key before calling here, and it stays stored so
    // that HandleDeviceReset can build the shape again.
    auto it = shapeSources_.find(key);
    if (it == shapeSources_.end()) return nullptr;
    ShapeCache::Picture p = shapeCache_ ? shapeCache_->Take(key, it->second) : ShapeCache::Make(it->second);
    if (!p.error.empty()) {
      Log::Warning(Cat("Renderer: bad shape (", p.error, "): ", it->second.dump()));
      return nullptr;
    }
    return CreateTexture(p.image, p.pixelsPerUnit);
  }
  // The PNG is looked for first, so it wins when the content has both a .png and a .json of that
  // name.
  if (auto file = resources::Find(key, {".png"})) {
    // The pixels wait until the picture is first drawn; a file whose header
    // does not read is decoded now, for its warning.
    if (auto size = PngSize(*file))
      return std::unique_ptr<Texture>(
          new Texture(*this, *file, size->first, size->second, Texture::kDefaultPixelsPerUnit));
    return DecodeFile(*file);
  }
  if (resources::Find(key, {".json"})) {
    auto json = resources::LoadJson(key);
    if (!json) return nullptr;  // LoadJson wrote the error line
    shapes::Drawing d;
    std::string error;
    if (!shapes::ParseDrawing(*json, d, error)) {
      Log::Warning(Cat("Renderer: bad shape in ", key, ": ", error));
      return nullptr;
    }
    return CreateTexture(shapes::Rasterize(d), d.pixelsPerUnit);
  }
  Log::Warning(
      Cat("Renderer: no sprite '", key, "' (neither ", key, ".png nor ", key, ".json in the content)"));
  return nullptr;
}

std::unique_ptr<Texture> Renderer::DecodeFile(const std::string& file) {
  std::string error;
  auto image = image::DecodeFile(file, &error);
  if (!image) {
    Log::Warning(Cat("Renderer: could not read ", file, ": ", error));
    return nullptr;
  }
  return CreateTexture(*image);
}

// The cache owns the texture, so callers must not delete it. Null means an empty path or a picture
// that could not be loaded; the failure is cached too, which saves searching the content again.
const Texture* Renderer::LoadTexture(std::string_view path) {
  std::string key(path);
  if (key.empty()) return nullptr;
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second.get();  // a null entry: missing, warned once
  auto t = LoadUncached(key, false);
  return (cache_[key] = std::move(t)).get();
}

void Renderer::PrepareShape(const Json& drawing) {
  if (drawing.is_null()) return;
  static constexpr std::string_view kPrefix = "#shape:";
  // Has to be built just as in ShapeTexture, or the prepared picture would not be found under its
  // key.
  std::string key = std::string(kPrefix) + drawing.dump();
  if (cache_.count(key)) return;
  if (!shapeCache_) shapeCache_ = std::make_unique<ShapeCache>();
  shapeCache_->Prepare(key, kPrefix.size());
  // BeginFrame starts the worker at exactly the second frame, so a cache made or filled after that
  // has to be started here.
  if (framesBegun_ >= 2) shapeCache_->Start();
}

const Texture* Renderer::ShapeTexture(const Json& drawing) {
  if (drawing.is_null()) return nullptr;
  std::string key = "#shape:" + drawing.dump();
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second.get();
  // Must come before LoadUncached, which looks the drawing up by key and returns null without it.
  shapeSources_[key] = drawing;
  auto t = LoadUncached(key, true);
  return (cache_[key] = std::move(t)).get();
}

// Built on first use. HandleDeviceReset drops it, so fetch the dot for each use instead of keeping
// the reference.
const Texture& Renderer::SoftDot() {
  if (!softDot_) {
    constexpr int kSize = 32;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Pixel centres are mapped to -1..1: x = 0 gives -0.97 and x = 31 gives +0.97, which keeps
        // the dot symmetric in its square.
        float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp((1.f - d) / 0.35f, 0.f, 1.f);  // solid core, soft rim
        // Smoothstep rounds off both ends of the ramp. Up to d = 0.65 the dot is opaque, at 0.7375
        // a is 0.75 and the alpha about 0.84, at 0.825 both are 0.5, and from 1 outwards it is
        // clear.
        img.Set(x, y, {255, 255, 255, Byte(a * a * (3 - 2 * a))});
      }
    softDot_ = CreateTexture(img);
  }
  return *softDot_;
}

const Texture& Renderer::White() {
  if (!white_) {
    Image img(1, 1);
    img.Set(0, 0, {255, 255, 255, 255});
    white_ = CreateTexture(img);
  }
  return *white_;
}

// ---------------------------------------------------------------- readback

Image Renderer::ReadFrame() {
  // SDL reads from whichever target is bound, so the frame has to be bound first.
  BindTarget();
  Image img(width_, height_);
  // The buffer covers the whole target: SDL reads all of it for a null rect.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), width_ * 4) != 0) {
    Log::Error(Cat("Renderer: frame readback failed: ", SDL_GetError()));
    // A fresh image of the same size is returned, so callers still get the expected dimensions and
    // no partly written pixels.
    return Image(width_, height_);
  }
  return img;
}

Color32 Renderer::ReadPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  BindTarget();
  std::uint8_t px[4] = {0, 0, 0, 0};
  SDL_Rect r{x, y, 1, 1};
  if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return {};
  return {px[0], px[1], px[2], px[3]};
}

bool Renderer::Screenshot(const std::string& path) {
  Image img = ReadFrame();
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // a screen has no transparency
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, so there is no folder to make.
  if (!parent.empty() && !paths::MakeDirs(parent.string())) {
    Log::Error(Cat("Screenshot: could not make the folder of ", path));
    return false;
  }
  std::string error;
  if (!image::Save(img, path, image::FormatForPath(path), 90, &error)) {
    Log::Error(Cat("Screenshot: could not write ", path, ": ", error));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- platform

std::string Renderer::BackendName() const {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) return info.name;
  return "none";
}

void Renderer::OutputSize(int& width, int& height) const {
  width = width_;
  height = height_;
  if (headless_ || !window_) return;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // A zero size from SDL is ignored and the frame's own size stands, so callers can divide by the
  // result.
  if (w > 0 && h > 0) width = w, height = h;
}

void Renderer::SetFullscreen(bool fullscreen) {
  if (!window_ || headless_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(Cat("Renderer: full screen switch failed: ", SDL_GetError()));
}

bool Renderer::Fullscreen() const {
  return window_ &&
         (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Renderer::HandleDeviceReset() {
  MakeTarget();
  softDot_.reset();
  white_.reset();
  // Cached textures keep their addresses (sprites hold pointers to them):
  // only the native texture inside is replaced.
  for (auto& [key, texture] : cache_) {
    // Pictures not drawn yet decode for the new device when drawn; one that
    // did not decode stays empty.
    if (!texture || !texture->texture_) continue;
    // The key's prefix tells inline shapes from content paths, as both share one cache.
    auto fresh = LoadUncached(key, key.rfind("#shape:", 0) == 0);
    // A reloaded PNG is still undecoded, so Native() is asked before the swap takes its handle and
    // size. A picture that cannot be rebuilt is skipped and keeps what it had.
    if (!fresh || !fresh->Native()) continue;
    std::swap(texture->texture_, fresh->texture_);
    texture->width_ = fresh->width_;
    texture->height_ = fresh->height_;
  }
  // Raised last, so code that sees a new generation finds the cached textures already rebuilt.
  ++deviceGeneration_;
}

}  // namespace engine
