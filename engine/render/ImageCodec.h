#pragma once
// PNG and JPEG encoding and decoding of RGBA images, in one place for the
// screenshots, the textures, the image cache and the picture generators
// (libpng and libjpeg underneath). Needs no window or renderer; safe on any
// thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine::image {

enum class Format { Png, Jpeg };

// ".jpg" and ".jpeg" (any case) are JPEG, everything else PNG.
Format FormatForPath(const std::string& path);

// Whether the image is well formed: a positive size whose pixels fill rgba
// exactly and whose row pitch fits an int.
bool IsValid(const Image& image);

// The encoded bytes; `jpegQuality` is 0..100 (PNG ignores it, and JPEG drops
// alpha). nullopt, with `error` set, for an invalid image or a failed encoder.
std::optional<std::vector<std::uint8_t>> Encode(const Image& image, Format format, int jpegQuality = 90,
                                                std::string* error = nullptr);

// Encodes and writes the file atomically (a unique temporary file renamed
// over `path`; a link at `path` is replaced, never written through).
bool Save(const Image& image, const std::string& path, Format format, int jpegQuality = 90,
          std::string* error = nullptr);

// Decodes PNG or JPEG bytes to RGBA (8 bits a channel, straight alpha; a
// palette, grey, a transparent colour or 16-bit channels are converted);
// nullopt, with `error`, when they aren't one or are damaged. Pictures of more
// than 16384 pixels a side are refused.
std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// The same for a file.
std::optional<Image> DecodeFile(const std::string& path, std::string* error = nullptr);

}  // namespace engine::image
