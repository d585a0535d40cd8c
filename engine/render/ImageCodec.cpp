#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "engine/core/Files.h"

namespace engine::image {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// An SDL stream that appends to a byte vector, so encoders write to memory
// and the file is written once, atomically.
struct VectorSink {
  std::vector<std::uint8_t>* out;
  std::size_t pos = 0;
};

size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* sink = static_cast<VectorSink*>(rw->hidden.unknown.data1);
  size_t bytes = size * count;
  if (sink->pos + bytes > sink->out->size()) sink->out->resize(sink->pos + bytes);
  std::copy_n(static_cast<const std::uint8_t*>(data), bytes, sink->out->data() + sink->pos);
  sink->pos += bytes;
  return count;
}

Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* sink = static_cast<VectorSink*>(rw->hidden.unknown.data1);
  Sint64 base = whence == RW_SEEK_SET   ? 0
                : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink->pos)
                                        : static_cast<Sint64>(sink->out->size());
  Sint64 to = base + offset;
  if (to < 0) return -1;
  sink->pos = static_cast<std::size_t>(to);
  return to;
}

Sint64 SinkSize(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<VectorSink*>(rw->hidden.unknown.data1)->out->size());
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

int SinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

Format FormatForPath(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](std::string_view s) { return lower.size() >= s.size() && lower.ends_with(s); };
  return ends(".jpg") || ends(".jpeg") ? Format::Jpeg : Format::Png;
}

bool IsValid(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  if (image.width > std::numeric_limits<int>::max() / 4) return false;
  auto bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  return image.rgba.size() == bytes;
}

std::optional<std::vector<std::uint8_t>> Encode(const Image& image, Format format, int jpegQuality,
                                                std::string* error) {
  if (!IsValid(image)) {
    SetError(error, "the image has no valid pixels");
    return std::nullopt;
  }
  // SDL only reads the pixels here; the cast drops const for its C API.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  VectorSink sink{&bytes};
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(surface);
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->hidden.unknown.data1 = &sink;
  int rc = format == Format::Jpeg ? IMG_SaveJPG_RW(surface, rw, 1, std::clamp(jpegQuality, 0, 100))
                                  : IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0 || bytes.empty()) {
    SetError(error, IMG_GetError());
    return std::nullopt;
  }
  return bytes;
}

bool Save(const Image& image, const std::string& path, Format format, int jpegQuality, std::string* error) {
  auto bytes = Encode(image, format, jpegQuality, error);
  if (!bytes) return false;
  return files::WriteAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    SetError(error, "no image data");
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    SetError(error, IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  Image out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4,
                out.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace engine::image
