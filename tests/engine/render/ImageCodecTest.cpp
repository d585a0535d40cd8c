// The one image codec: PNG keeps pixels exactly, JPEG keeps them roughly,
// every kind of PNG another encoder writes decodes to the same RGBA, bad
// images and bad or hostile bytes are refused with a reason, and Save writes
// atomically.
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Small PNGs written by hand (not by our encoder), one per pixel layout the
// decoder converts, and damaged or hostile ones.
// clang-format off
const std::vector<std::uint8_t> kPalette = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 3, 0, 0, 0, 1, 8, 3, 0, 0, 0, 44, 62, 228, 134, 0, 0, 0, 9, 80, 76, 84, 69, 255, 0, 0, 0, 255, 0, 0, 0, 255, 45, 74, 205, 138, 0, 0, 0, 3, 116, 82, 78, 83, 255, 0, 128, 169, 86, 115, 19, 0, 0, 0, 12, 73, 68, 65, 84, 120, 156, 99, 96, 96, 100, 2, 0, 0, 8, 0, 4, 54, 224, 176, 166, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kPalette2Bit = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 102, 142, 252, 39, 0, 0, 0, 9, 80, 76, 84, 69, 255, 0, 0, 0, 255, 0, 0, 0, 255, 45, 74, 205, 138, 0, 0, 0, 10, 73, 68, 65, 84, 120, 156, 99, 144, 0, 0, 0, 26, 0, 25, 45, 136, 244, 54, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kGrey16 = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 2, 0, 0, 0, 1, 16, 0, 0, 0, 0, 129, 217, 252, 21, 0, 0, 0, 13, 73, 68, 65, 84, 120, 156, 99, 16, 50, 249, 255, 31, 0, 3, 230, 2, 69, 46, 66, 150, 117, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kGreyAlpha = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 2, 0, 0, 0, 1, 8, 4, 0, 0, 0, 94, 43, 183, 1, 0, 0, 0, 13, 73, 68, 65, 84, 120, 156, 99, 224, 58, 241, 139, 1, 0, 4, 121, 1, 205, 212, 30, 171, 55, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kRgbKey = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0, 123, 64, 232, 221, 0, 0, 0, 6, 116, 82, 78, 83, 0, 10, 0, 20, 0, 30, 197, 54, 41, 255, 0, 0, 0, 15, 73, 68, 65, 84, 120, 156, 99, 224, 18, 145, 211, 48, 178, 1, 0, 2, 55, 0, 211, 91, 86, 81, 216, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kInterlaced = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 3, 0, 0, 0, 3, 8, 2, 0, 0, 1, 174, 77, 18, 126, 0, 0, 0, 33, 73, 68, 65, 84, 120, 156, 13, 198, 49, 17, 0, 0, 12, 131, 64, 54, 236, 33, 49, 82, 219, 129, 123, 0, 217, 199, 220, 164, 223, 94, 178, 92, 30, 86, 162, 5, 224, 199, 222, 26, 187, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
// The decoder must refuse this array and the ones after it; those before it must decode to the
// pixels listed in EveryPngLayoutDecodesToStraightRgba.
const std::vector<std::uint8_t> kHuge = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 15, 66, 64, 0, 15, 66, 64, 8, 6, 0, 0, 0, 92, 109, 56, 125, 0, 0, 0, 11, 73, 68, 65, 84, 120, 156, 99, 96, 0, 2, 0, 0, 5, 0, 1, 122, 94, 171, 63, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
const std::vector<std::uint8_t> kTruncated = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0, 169, 241, 158, 126, 0, 0, 0, 18, 73, 68, 65, 84, 120, 156, 99, 96, 100, 98, 102, 65, 198, 12, 164, 11, 0, 0};
const std::vector<std::uint8_t> kBadCrc = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0, 169, 241, 158, 126, 0, 0, 0, 18, 73, 68, 65, 84, 120, 156, 99, 96, 100, 98, 102, 65, 198, 12, 164, 11, 0, 0, 21, 52, 0, 161, 247, 116, 141, 42, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
// clang-format on

Image Gradient(int w, int h) {
  // Both sides must be at least 2, because the colour steps divide by w - 1 and h - 1. Red runs
  // from 0 in the first column to 255 in the last (at width 33, column 16 gets 16 * 255 / 32 =
  // 127), green does the same down the rows, and alpha switches between 128 and 255 so that a
  // codec which drops it is noticed.
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.Set(x, y,
              {static_cast<std::uint8_t>(x * 255 / (w - 1)), static_cast<std::uint8_t>(y * 255 / (h - 1)), 80,
               static_cast<std::uint8_t>(x % 2 ? 255 : 128)});
  return img;
}
}  // namespace

TEST(ImageCodec, PngRoundTripsExactlyAndJpegClosely) {
  Image img = Gradient(33, 17);
  auto png = image::Encode(img, image::Format::Png);
  ASSERT_TRUE(png);
  // The first byte of a PNG file is not text; the three after it spell the name.
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  auto back = image::Decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 33);
  // Compares all bytes, including the half-transparent pixels in the even columns.
  EXPECT_EQ(back->rgba, img.rgba);

  auto jpeg = image::Encode(img, image::Format::Jpeg, 95);
  ASSERT_TRUE(jpeg);
  // FF D8 is the marker that starts every JPEG stream.
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  auto lossy = image::Decode(*jpeg);
  ASSERT_TRUE(lossy);
  ASSERT_EQ(lossy->height, 17);
  // The last column and row hold 255 in the source. JPEG changes values slightly even at quality
  // 95, hence the margin of 24.
  EXPECT_NEAR(lossy->At(32, 16).r, 255, 24);
  EXPECT_NEAR(lossy->At(0, 0).g, 0, 24);
  EXPECT_EQ(lossy->At(1, 1).a, 255) << "JPEG has no alpha";
}

TEST(ImageCodec, RefusesBadImagesAndBadBytes) {
  Image shortPixels = Gradient(4, 4);
  // A 4 x 4 image needs 64 bytes; with 63 an encoder that trusted the size would read past the
  // end.
  shortPixels.rgba.pop_back();
  // Two negative sides multiply to a positive count: -2 * -2 * 4 = 16, which is just the number of
  // bytes given. A check of the byte count alone would let this image through, so the sign has to
  // be tested as well.
  Image negative;
  negative.width = -2;
  negative.height = -2;
  negative.rgba.resize(16);
  for (const Image& bad : {Image{}, shortPixels, negative}) {
    std::string error;
    // A refusal has to come with a text, not only an empty result.
    EXPECT_FALSE(image::Encode(bad, image::Format::Png, 90, &error));
    EXPECT_FALSE(error.empty());
  }
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(image::Decode(garbage));
  EXPECT_FALSE(image::Decode({}));
  // The extension is matched without regard to case.
  EXPECT_EQ(image::FormatForPath("a/b.JPG"), image::Format::Jpeg);
  EXPECT_EQ(image::FormatForPath("b.jpeg"), image::Format::Jpeg);
  EXPECT_EQ(image::FormatForPath("b.png"), image::Format::Png);
}

TEST(ImageCodec, SaveReplacesAWholeFileAndLeavesNoTemporaryFile) {
  const fs::path dir = fs::path(paths::DataDir()) / "image-codec";
  // Files left by an earlier run would upset the count at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // Save has to replace it.
  std::ofstream(path) << "old";
  ASSERT_TRUE(image::Save(Gradient(8, 8), path, image::Format::Png));
  std::ifstream in(path, std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so this reads the whole file.
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto back = image::Decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, Gradient(8, 8).rgba);
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  // Only the picture itself may remain; a temporary file left behind would make it two.
  EXPECT_EQ(files, 1);
  std::string error;
  // Save does not create missing folders: it fails and gives a reason.
  EXPECT_FALSE(
      image::Save(Gradient(8, 8), (dir / "missing/shot.png").string(), image::Format::Png, 90, &error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

TEST(ImageCodec, EveryPngLayoutDecodesToStraightRgba) {
  struct Case {
    const char* name;
    // A reference, so the array it names must outlive the case. The arrays at the top of the file
    // do, and so do the local vectors in the next test.
    const std::vector<std::uint8_t>& bytes;
    int width, height;
    std::vector<std::uint8_t> rgba;
  };
  const Case cases[] = {
      // A transparent palette entry keeps its colour under alpha 0.
      {"palette with alpha", kPalette, 3, 1, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128}},
      {"packed 2-bit palette", kPalette2Bit, 3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
      {"16-bit grey keeps the high byte", kGrey16, 2, 1, {0x12, 0x12, 0x12, 255, 255, 255, 255, 255}},
      {"grey and alpha", kGreyAlpha, 2, 1, {10, 10, 10, 200, 250, 250, 250, 0}},
      {"transparent colour", kRgbKey, 2, 1, {10, 20, 30, 0, 40, 50, 60, 255}},
      {"interlaced", kInterlaced, 3, 3, {0, 0,   7, 255, 80, 0,   7, 255, 160, 0,   7, 255,
                                         0, 80,  7, 255, 80, 80,  7, 255, 160, 80,  7, 255,
                                         0, 160, 7, 255, 80, 160, 7, 255, 160, 160, 7, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto img = image::Decode(c.bytes, &error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, c.width);
    EXPECT_EQ(img->height, c.height);
    // Straight means that colour is not multiplied by alpha: grey 250 with alpha 0 must come back
    // as 250, and grey 10 with alpha 200 as 10. The comparison covers the colour of fully
    // transparent pixels too.
    EXPECT_EQ(img->rgba, c.rgba);
  }
}

TEST(ImageCodec, DamagedAndHostileFilesAreRefusedWithAReason) {
  // A valid JPEG cut short: libjpeg's own failure must come back as text.
  auto jpeg = image::Encode(Gradient(16, 16), image::Format::Jpeg, 90);
  ASSERT_TRUE(jpeg);
  // Forty bytes are enough to be recognised as a JPEG but end long before the picture does, so the
  // failure comes from the JPEG decoder and not from the check of the file type.
  const std::vector<std::uint8_t> jpegHeaderOnly(jpeg->begin(), jpeg->begin() + 40);
  const std::vector<std::uint8_t> pngSignatureOnly(kPalette.begin(), kPalette.begin() + 8);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    const char* reason;
  };
  // A million pixels a side would need 4 bytes for each of 10^12 pixels, about 4 TB, so that file
  // has to be turned down and not given a buffer of the size it claims.
  const Case cases[] = {
      {"a million pixels a side", kHuge, "bad PNG"},
      {"cut inside the pixel data", kTruncated, "bad PNG"},
      {"a damaged checksum", kBadCrc, "bad PNG"},
      {"only the signature", pngSignatureOnly, "bad PNG"},
      {"a JPEG cut after its header", jpegHeaderOnly, "bad JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(image::Decode(c.bytes, &error));
    // Finding the text at position 0 means that the message starts with it.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    // The message must be more than two characters longer than the prefix, so "bad PNG" followed
    // by just a colon and a space is not enough.
    EXPECT_GT(error.size(), std::string(c.reason).size() + 2) << "the library's reason is kept";
  }
  std::string error;
  // A file that cannot be opened is reported in the same way as bad bytes: an empty result and a
  // text.
  EXPECT_FALSE(image::DecodeFile("/nonexistent/picture.png", &error));
  EXPECT_FALSE(error.empty());
}
