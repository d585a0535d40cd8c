// The one image codec: PNG keeps pixels exactly, JPEG keeps them roughly,
// bad images and bad bytes are refused, and Save writes atomically.
#include "engine/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
Image Gradient(int w, int h) {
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
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  auto back = image::Decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 33);
  EXPECT_EQ(back->rgba, img.rgba);

  auto jpeg = image::Encode(img, image::Format::Jpeg, 95);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  auto lossy = image::Decode(*jpeg);
  ASSERT_TRUE(lossy);
  ASSERT_EQ(lossy->height, 17);
  EXPECT_NEAR(lossy->At(32, 16).r, 255, 24);
  EXPECT_NEAR(lossy->At(0, 0).g, 0, 24);
  EXPECT_EQ(lossy->At(1, 1).a, 255) << "JPEG has no alpha";
}

TEST(ImageCodec, RefusesBadImagesAndBadBytes) {
  Image shortPixels = Gradient(4, 4);
  shortPixels.rgba.pop_back();
  Image negative;
  negative.width = -2;
  negative.height = -2;
  negative.rgba.resize(16);
  for (const Image& bad : {Image{}, shortPixels, negative}) {
    std::string error;
    EXPECT_FALSE(image::Encode(bad, image::Format::Png, 90, &error));
    EXPECT_FALSE(error.empty());
  }
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(image::Decode(garbage));
  EXPECT_FALSE(image::Decode({}));
  EXPECT_EQ(image::FormatForPath("a/b.JPG"), image::Format::Jpeg);
  EXPECT_EQ(image::FormatForPath("b.jpeg"), image::Format::Jpeg);
  EXPECT_EQ(image::FormatForPath("b.png"), image::Format::Png);
}

TEST(ImageCodec, SaveReplacesAWholeFileAndLeavesNoTemporaryFile) {
  const fs::path dir = fs::path(paths::DataDir()) / "image-codec";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  std::ofstream(path) << "old";
  ASSERT_TRUE(image::Save(Gradient(8, 8), path, image::Format::Png));
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto back = image::Decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, Gradient(8, 8).rgba);
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
  std::string error;
  EXPECT_FALSE(
      image::Save(Gradient(8, 8), (dir / "missing/shot.png").string(), image::Format::Png, 90, &error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}
