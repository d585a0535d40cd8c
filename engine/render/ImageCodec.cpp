/*
 * Converts between encoded PNG or JPEG bytes and RGBA images, with one reader and one writer for
 * each format. Encode checks the image, picks a writer and returns its bytes, and Save passes
 * those on to the atomic file write. Decode picks a reader from the leading bytes, never from a
 * file name, and DecodeFile only loads the bytes for it. Each format splits its work in two: an
 * outer function owns the error state and buffers, and an inner one sets the jump target and runs
 * the library. A failure travels from the library's error callback by longjmp to the inner
 * function, which destroys the library structs and returns false. The outer function then hands on
 * the stored message.
 */
#include "engine/render/ImageCodec.h"

// libpng and libjpeg report errors with longjmp: each function that calls
// setjmp keeps no C++ object of its own alive across the library calls (the
// buffers they fill belong to the caller).
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string_view>

#include "engine/core/Files.h"

namespace engine::image {
namespace {

// Larger pictures are refused before any pixel memory is taken (a hostile
// header can claim a million by a million pixels).
constexpr unsigned kMaxSide = 16384;

// Callers may pass a null error when they don't want the reason.
void SetError(std::string* error, const std::string& what) {
  if (error) *error = what;
}

// The pixels of a decoded picture (and its row table or scratch row); false
// when the memory is not there. Never throws: it runs between the libraries'
// setjmp and their calls.
bool Allocate(Image& out, int w, int h, std::vector<std::uint8_t*>* rows,
              std::vector<std::uint8_t>* scratch = nullptr, std::size_t scratchSize = 0) {
  // An exception must not unwind through the C library's frames or skip the struct cleanup, so
  // running out of memory becomes a false return that the caller routes into its own error path.
  try {
    out = Image(w, h);
    if (rows) rows->resize(static_cast<std::size_t>(h));
    if (scratch) scratch->resize(scratchSize);
    return true;
  } catch (const std::bad_alloc&) {
    // Drops a half-made result, for example when the pixels fitted but the row table did not.
    out = Image();
    return false;
  }
}

// ---- PNG ------------------------------------------------------------------

struct PngState {
  // Target of PngError, set by setjmp in ReadPng or WritePng. It is valid only while that function
  // is still running.
  std::jmp_buf jump;
  // Lives outside the inner function, so the text is still there after the jump and the
  // destruction of the png structs.
  char message[200] = {};
  const std::uint8_t* data = nullptr;  // reading
  std::size_t size = 0;
  std::size_t pos = 0;
  std::vector<std::uint8_t>* out = nullptr;  // writing
};

// libpng requires that an error handler does not return. The message is copied before the jump,
// cut to fit the buffer, because the cleanup that follows destroys the png struct.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG error");
  std::longjmp(state->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}  // warnings change nothing in the pixels

void PngRead(png_structp png, png_bytep to, png_size_t bytes) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  // Compares with the bytes left instead of adding to pos, so a huge request can't wrap around.
  // pos never passes size, which keeps the subtraction valid: with size 100 and pos 90, a request
  // for 20 exceeds the 10 left and ends in PngError.
  if (bytes > state->size - state->pos) png_error(png, "the data ends early (truncated file)");
  std::memcpy(to, state->data + state->pos, bytes);
  state->pos += bytes;
}

void PngWrite(png_structp png, png_bytep from, png_size_t bytes) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), from, from + bytes);
}

void PngFlush(png_structp) {}

// The length test comes first because the signature compare reads eight bytes.
bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

// Any PNG to 8-bit RGBA: palettes and grey expanded, a transparent colour
// (tRNS) becomes alpha 0, 16-bit channels keep their high byte, no gamma
// correction (the stored values are the pixels). `rows` is filled here but
// owned by the caller, so a longjmp leaves nothing behind.
bool ReadPng(PngState& state, Image& out, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  // A failed png struct leaves info null too, so the one test below covers both failures. The
  // destroy call accepts a null png.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(state.message, sizeof state.message, "%s", "out of memory");
    return false;
  }
  // Returns 0 now and 1 when PngError jumps back, so this block is the cleanup for every library
  // error below. png and info are set before this point and not reassigned afterwards, so their
  // values are still defined after a jump.
  if (setjmp(state.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &state, PngRead);
  // Makes png_read_info fail on an oversized header, before Allocate is reached: a side of 16384
  // passes, 16385 does not.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  const int colour = png_get_color_type(png, info);
  png_set_strip_16(png);
  // Spreads 1, 2 and 4-bit pixels to one byte each. The calls from here to the interlace one only
  // register conversions, which run later as the rows are read.
  png_set_packing(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  // Must be asked for on its own, since transparency in a tRNS chunk is separate from the colour
  // type. It gives the image an alpha channel, so the filler below then adds nothing.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);  // no-op when there is alpha already
  png_set_interlace_handling(png);
  // Recomputes the row layout with the conversions applied. Without it the rowbytes check below
  // would see the layout stored in the file.
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The row pointers below are spaced w * 4 bytes apart, so any other row length would write
  // outside its row. A picture 10 pixels wide must report 40 bytes.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4)
    png_error(png, "unexpected pixel layout");
  // Raising the failure through png_error reuses the cleanup at the setjmp and leaves the reason
  // in state.message.
  if (!Allocate(out, static_cast<int>(w), static_cast<int>(h), &rows)) png_error(png, "not enough memory");
  // png_read_image wants a pointer for each row. It makes all the passes of an interlaced picture
  // itself, which needs the whole image in memory at once.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgba.data() + static_cast<std::size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Keeps the state and the row table in this frame, which the longjmp does not unwind. After a
// failure `out` may hold part of a picture; Decode discards it.
bool DecodePng(std::span<const std::uint8_t> bytes, Image& out, std::string* error) {
  PngState state;
  state.data = bytes.data();
  state.size = bytes.size();
  std::vector<png_bytep> rows;
  if (ReadPng(state, out, rows)) return true;
  SetError(error, state.message);
  return false;
}

bool WritePng(PngState& state, const Image& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.message, sizeof state.message, "%s", "out of memory");
    return false;
  }
  // Same scheme as in ReadPng: library errors below land here, and the bytes already appended stay
  // with the caller, which drops them.
  if (setjmp(state.jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &state, PngWrite, PngFlush);
  // The layout matches Image::rgba exactly, so rows go to the encoder straight from the image with
  // no conversion.
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto stride = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodePng(const Image& image, std::vector<std::uint8_t>& bytes, std::string* error) {
  PngState state;
  state.out = &bytes;
  if (WritePng(state, image)) return true;
  SetError(error, state.message);
  return false;
}

// ---- JPEG -----------------------------------------------------------------

struct JpegError {
  // Must stay the first member: libjpeg only knows the address of mgr, and JpegExit casts that
  // back to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// cinfo still holds the error's code and parameters.
[[noreturn]] void JpegExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void JpegQuiet(j_common_ptr) {}  // corrupt-data warnings go nowhere (the decoder fills in grey)

// The start-of-image marker FF D8, then the FF that begins the next marker.
bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// RGB rows through `row` (owned by the caller) into RGBA with alpha 255.
bool ReadJpeg(std::span<const std::uint8_t> bytes, JpegError& err, Image& out,
              std::vector<std::uint8_t>& row) {
  jpeg_decompress_struct cinfo;
  // The error manager has to be in place before the struct is created, because creation can itself
  // report an error. The two overrides follow jpeg_std_error since that call fills in the
  // defaults, whose error_exit ends the process.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegExit;
  err.mgr.output_message = JpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // TRUE makes a stream that holds only tables, without a picture, an error.
  jpeg_read_header(&cinfo, TRUE);
  // Has to be set after the header is read, which chooses a default, and before decompression
  // starts. Grey and YCbCr pictures then both arrive as three bytes per pixel, as the copy loop
  // expects.
  cinfo.out_color_space = JCS_RGB;
  cinfo.quantize_colors = FALSE;
  // Fills in the output size without starting the decoder, so the limit is tested before the
  // decoder's working buffers and the pixels are allocated.
  jpeg_calc_output_dimensions(&cinfo);
  if (cinfo.output_width > kMaxSide || cinfo.output_height > kMaxSide) {
    std::snprintf(err.message, sizeof err.message, "%s", "the picture is too large");
    // This refusal doesn't come through JpegExit, so it has to write the message and destroy the
    // struct itself.
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  const unsigned w = cinfo.output_width;
  if (!Allocate(out, static_cast<int>(w), static_cast<int>(cinfo.output_height), nullptr, &row, w * 3)) {
    std::snprintf(err.message, sizeof err.message, "%s", "not enough memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline and the row
    // would otherwise land one line too low.
    const std::size_t y = cinfo.output_scanline;
    JSAMPROW line = row.data();
    jpeg_read_scanlines(&cinfo, &line, 1);
    std::uint8_t* to = out.rgba.data() + y * w * 4;
    // Widens three bytes to four: pixel 2 is read from offsets 6 to 8 and written to 8 to 11.
    for (unsigned x = 0; x < w; ++x) {
      to[4 * x] = row[3 * x];
      to[4 * x + 1] = row[3 * x + 1];
      to[4 * x + 2] = row[3 * x + 2];
      to[4 * x + 3] = 0xff;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Image& out, std::string* error) {
  JpegError err;
  std::vector<std::uint8_t> row;
  if (ReadJpeg(bytes, err, out, row)) return true;
  SetError(error, err.message);
  return false;
}

// Compresses into the memory libjpeg grows at *buffer (the caller frees it).
bool WriteJpeg(const Image& image, int quality, JpegError& err, unsigned char** buffer, unsigned long* size,
               std::vector<std::uint8_t>& row) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegExit;
  err.mgr.output_message = JpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With a null buffer and size 0, libjpeg allocates the output with malloc and stores its address
  // and length through these pointers when compression finishes.
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the quality tables, so jpeg_set_quality has
  // to follow it. TRUE there keeps the tables within baseline limits.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const auto w = static_cast<std::size_t>(image.width);
  row.resize(w * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline is read before jpeg_write_scanlines advances it, so it still names the row
    // about to be written.
    const std::uint8_t* from = image.rgba.data() + static_cast<std::size_t>(cinfo.next_scanline) * w * 4;
    // Alpha is left out without blending: a transparent pixel is written with whatever colour it
    // stores.
    for (std::size_t x = 0; x < w; ++x) {
      row[3 * x] = from[4 * x];
      row[3 * x + 1] = from[4 * x + 1];
      row[3 * x + 2] = from[4 * x + 2];
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool EncodeJpeg(const Image& image, int quality, std::vector<std::uint8_t>& bytes, std::string* error) {
  JpegError err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row;
  const bool ok = WriteJpeg(image, quality, err, &buffer, &size, row);
  // The bytes are copied out before the free below, which runs on success and failure alike and
  // does nothing for a null buffer.
  if (ok) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) SetError(error, err.message);
  return ok;
}

}  // namespace

Format FormatForPath(const std::string& path) {
  std::string lower = path;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 in a path would become where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](std::string_view s) { return lower.size() >= s.size() && lower.ends_with(s); };
  // Only the end of the path counts: "Shot.JPG" gives Jpeg, while "shot.jpg.bak" and a path
  // without an extension give Png.
  return ends(".jpg") || ends(".jpeg") ? Format::Jpeg : Format::Png;
}

bool IsValid(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  if (image.width > std::numeric_limits<int>::max() / 4) return false;
  // Widened before multiplying, so the product isn't computed in int. A 2 by 3 image must hold
  // exactly 24 bytes.
  auto bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  return image.rgba.size() == bytes;
}

std::optional<std::vector<std::uint8_t>> Encode(const Image& image, Format format, int jpegQuality,
                                                std::string* error) {
  // The writers index rgba from width and height without further checks, so nothing may reach them
  // before this test.
  if (!IsValid(image)) {
    SetError(error, "the image has no valid pixels");
    return std::nullopt;
  }
  // Tested here to give a plain reason instead of the library's own. The kMaxSide limit applies to
  // decoding only.
  if (format == Format::Jpeg && (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION)) {
    SetError(error, "the image is too large for JPEG");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  const bool ok = format == Format::Jpeg ? EncodeJpeg(image, std::clamp(jpegQuality, 0, 100), bytes, error)
                                         : EncodePng(image, bytes, error);
  if (!ok) return std::nullopt;
  if (bytes.empty()) {
    SetError(error, "the encoder wrote nothing");
    return std::nullopt;
  }
  return bytes;
}

bool Save(const Image& image, const std::string& path, Format format, int jpegQuality, std::string* error) {
  // Encoding finishes in memory first, so a failed encode never touches the file at `path`.
  auto bytes = Encode(image, format, jpegQuality, error);
  if (!bytes) return false;
  return files::WriteAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
}

std::optional<Image> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "no image data");
    return std::nullopt;
  }
  Image out;
  // Collects the reason locally so that the format can be put in front, and `error` is written
  // only on failure.
  std::string why;
  bool ok = false;
  if (IsPng(bytes)) {
    ok = DecodePng(bytes, out, &why);
    if (!ok) why = "bad PNG: " + why;
  } else if (IsJpeg(bytes)) {
    ok = DecodeJpeg(bytes, out, &why);
    if (!ok) why = "bad JPEG: " + why;
  } else {
    why = "not a PNG or JPEG picture";
  }
  if (!ok) {
    SetError(error, why);
    return std::nullopt;
  }
  return out;
}

std::optional<Image> DecodeFile(const std::string& path, std::string* error) {
  // Opened at the end so that tellg gives the size at once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    SetError(error, "cannot open the file");
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  in.seekg(0);
  // A failed tellg gives -1, which is caught here before any read. An empty file passes, as a read
  // of zero bytes succeeds, and Decode then reports that there is no data.
  if (size < 0 ||
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    SetError(error, "cannot read the file");
    return std::nullopt;
  }
  return Decode(bytes, error);
}

}  // namespace engine::image
