// The renderer itself: readback, screenshots, clipping, textures from
// content, and frame size changes.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/ImageCodec.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace engine::testing;

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RendererOptions o;
    o.width = 64;
    o.height = 48;
    o.headless = true;
    r_ = Renderer::Create(o);
    ASSERT_TRUE(r_);
    dir_ = fs::path(paths::DataDir()) /
           ("renderer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    r_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Color32 Pixel(int x, int y) { return r_->ReadPixel(x, y); }
  std::unique_ptr<Renderer> r_;
  fs::path dir_;
};

TEST_F(RendererTest, FrameIsClearedAndReadBackWholeOrByPixel) {
  EXPECT_EQ(r_->BackendName(), "software");
  r_->BeginFrame({0, 0, 1, 1});
  r_->FillRect({10, 10, 5, 5}, {1, 0, 0, 1});
  r_->FillRect({10, 10, 5, 5}, {0, 1, 0, 0.5f});  // blends over the red
  Image frame = r_->ReadFrame();
  ASSERT_EQ(frame.width, 64);
  ASSERT_EQ(frame.height, 48);
  EXPECT_PIXEL(*this, 0, 0, kBlue);
  EXPECT_PIXEL(*this, 12, 12, (Color32{127, 128, 0, 255}));
  EXPECT_EQ(frame.At(12, 12), Pixel(12, 12));
  EXPECT_EQ(frame.At(63, 47), Pixel(63, 47));
  EXPECT_EQ(Pixel(-1, 0), Color32{});  // outside: transparent black, no read
  EXPECT_EQ(Pixel(64, 0), Color32{});
}

TEST_F(RendererTest, ATextureFreedBeforeItsQueuedDrawStillShowsAndAClosingRendererFreesTheRest) {
  Image red(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) red.Set(x, y, kRed);
  r_->BeginFrame({0, 0, 0, 1});
  auto tex = r_->CreateTexture(red);
  ASSERT_TRUE(tex);
  r_->DrawTexture(*tex, {4, 4, 8, 8});
  tex.reset();  // while the renderer lives, the drawing that uses it happens first
  EXPECT_PIXEL(*this, 6, 6, kRed);
  EXPECT_PIXEL(*this, 20, 20, kBlack);
  // Closing: textures dropped afterwards (drawn in the queued frame or not)
  // and the frame target go with the renderer; the sanitizer run checks
  // that nothing is lost or freed twice.
  auto drawn = r_->CreateTexture(red);
  auto idle = r_->CreateTexture(red);
  ASSERT_TRUE(drawn && idle);
  r_->BeginFrame({0, 0, 0, 1});
  r_->DrawTexture(*drawn, {0, 0, 8, 8});
  r_->BeginClosing();
  drawn.reset();
  idle.reset();
  r_.reset();
}

TEST_F(RendererTest, ScreenshotsWritePngAndJpegByExtension) {
  r_->BeginFrame({1, 0, 0, 1});
  r_->FillRect({0, 0, 32, 48}, {0, 0, 1, 1});
  for (const char* name : {"shot.png", "nested/folder/shot.jpg", "shot.JPEG"}) {
    SCOPED_TRACE(name);
    std::string path = (dir_ / name).string();
    ASSERT_TRUE(r_->Screenshot(path));
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    bool png = magic[0] == 0x89 && magic[1] == 'P';
    bool jpeg = magic[0] == 0xFF && magic[1] == 0xD8;
    EXPECT_TRUE(std::string(name).find("png") != std::string::npos ? png : jpeg);
    std::string error;
    auto s = image::DecodeFile(path, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->width, 64);
    EXPECT_EQ(s->height, 48);
    EXPECT_TRUE(Near(s->At(8, 24), kBlue, png ? 0 : 12)) << Str(s->At(8, 24));
    EXPECT_TRUE(Near(s->At(56, 24), kRed, png ? 0 : 12)) << Str(s->At(56, 24));
  }
  // A path through a plain file cannot be written: failure, with an error line.
  LogCapture log;
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  EXPECT_FALSE(r_->Screenshot((dir_ / "blocker" / "shot.png").string()));
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

TEST_F(RendererTest, NestedClipsIntersectAndAnEmptyClipHidesEverything) {
  r_->BeginFrame(Color::Black());
  r_->PushClip({0, 0, 32, 48});
  r_->PushClip({16, 0, 48, 24});  // intersection: x 16..32, y 0..24
  r_->FillRect({0, 0, 64, 48}, {1, 0, 0, 1});
  EXPECT_PIXEL(*this, 20, 10, kRed);
  EXPECT_PIXEL(*this, 10, 10, kBlack);
  EXPECT_PIXEL(*this, 40, 10, kBlack);
  EXPECT_PIXEL(*this, 20, 30, kBlack);
  r_->PushClip({40, 40, 10, 10});  // disjoint: nothing may show
  r_->FillRect({0, 0, 64, 48}, {0, 1, 0, 1});
  r_->DrawTexture(r_->White(), {0, 0, 64, 48}, {.tint = {0, 1, 0, 1}});
  EXPECT_PIXEL(*this, 20, 10, kRed);
  EXPECT_PIXEL(*this, 45, 45, kBlack);
  r_->PopClip();
  r_->PopClip();
  r_->FillRect({0, 0, 64, 48}, {0, 0, 1, 1});  // back to the first clip
  EXPECT_PIXEL(*this, 10, 10, kBlue);
  EXPECT_PIXEL(*this, 40, 10, kBlack);
  r_->PopClip();
  r_->FillRect({0, 0, 64, 48}, {0, 0, 1, 1});
  EXPECT_PIXEL(*this, 40, 10, kBlue);
}

TEST_F(RendererTest, TexturesComeFromContentOnceAndMissingOnesWarnOnce) {
  auto saved = paths::ContentRoots();
  paths::SetContentRoots({dir_.string()});
  fs::create_directories(dir_ / "Sprites");
  {
    Image img(4, 2);
    for (int x = 0; x < 4; ++x) img.Set(x, 0, {255, 0, 0, 255}), img.Set(x, 1, {0, 0, 255, 255});
    ASSERT_TRUE(image::Save(img, (dir_ / "Sprites/Stripe.png").string(), image::Format::Png));
  }
  std::ofstream(dir_ / "Sprites/Disc.json")
      << R"({"kind": "circle", "size": [1, 1], "fill": "#00ff00", "pixelsPerUnit": 10})";
  std::ofstream(dir_ / "Sprites/Broken.json") << R"({"kind": "hexagon"})";

  LogCapture log;
  const Texture* stripe = r_->LoadTexture("Sprites/Stripe");
  ASSERT_NE(stripe, nullptr);
  EXPECT_EQ(stripe->Width(), 4);
  EXPECT_EQ(stripe->PixelsPerUnit(), 100.f);
  EXPECT_EQ(r_->LoadTexture("Sprites/Stripe"), stripe);  // cached

  const Texture* disc = r_->LoadTexture("Sprites/Disc");
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->Width(), 12);  // 1 unit at 10 px, plus a pixel of edge on each side
  EXPECT_EQ(disc->PixelsPerUnit(), 10.f);

  EXPECT_EQ(r_->LoadTexture("Sprites/Missing"), nullptr);
  EXPECT_EQ(r_->LoadTexture("Sprites/Missing"), nullptr);
  EXPECT_EQ(r_->LoadTexture("Sprites/Broken"), nullptr);
  EXPECT_EQ(r_->LoadTexture("../etc/passwd"), nullptr);  // stays inside the content
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);            // Missing once, Broken, the escape attempt

  r_->BeginFrame(Color::Black());
  r_->DrawTexture(*stripe, {0, 0, 40, 20});
  EXPECT_PIXEL(*this, 20, 3, kRed);
  EXPECT_PIXEL(*this, 20, 17, kBlue);
  // Turned half a turn about its centre: blue on top.
  r_->DrawTexture(*stripe, {0, 0, 40, 20}, {.angleDegrees = 180});
  EXPECT_PIXEL(*this, 20, 3, kBlue);

  // After a device reset the same texture objects draw again.
  r_->HandleDeviceReset();
  EXPECT_EQ(r_->LoadTexture("Sprites/Stripe"), stripe);
  r_->BeginFrame(Color::Black());
  r_->DrawTexture(*stripe, {0, 0, 40, 20});
  EXPECT_PIXEL(*this, 20, 3, kRed);
  paths::SetContentRoots(saved);
}

// A picture file gives its size from its header when loaded and is decoded
// when first drawn; a file whose header reads but whose pixels do not warns
// then, once, and draws nothing. A device reset leaves undrawn pictures for later.
TEST_F(RendererTest, PictureFilesAreDecodedWhenFirstDrawn) {
  auto saved = paths::ContentRoots();
  paths::SetContentRoots({dir_.string()});
  fs::create_directories(dir_ / "Sprites");
  {
    Image img(6, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) img.Set(x, y, {255, 0, 0, 255});
    ASSERT_TRUE(image::Save(img, (dir_ / "Sprites/Red.png").string(), image::Format::Png));
  }
  // The same header with the image data cut off.
  {
    std::ifstream in(dir_ / "Sprites/Red.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir_ / "Sprites/Cut.png", std::ios::binary) << bytes.substr(0, 33);
  }
  std::ofstream(dir_ / "Sprites/Text.png") << "not a picture at all, just some words";

  LogCapture log;
  const Texture* red = r_->LoadTexture("Sprites/Red");
  const Texture* cut = r_->LoadTexture("Sprites/Cut");
  ASSERT_TRUE(red && cut);
  EXPECT_EQ(r_->LoadTexture("Sprites/Text"), nullptr) << "no header: decoded at once, refused";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(red->Pending() && cut->Pending());
  EXPECT_EQ(red->Width(), 6);
  EXPECT_EQ(red->Height(), 3);
  EXPECT_EQ(cut->Width(), 6) << "the size is known before the pixels";

  r_->HandleDeviceReset();
  EXPECT_TRUE(red->Pending());
  r_->BeginFrame(Color::Black());
  r_->DrawTexture(*red, {0, 0, 30, 15});
  r_->DrawTexture(*cut, {30, 0, 30, 15});
  EXPECT_FALSE(red->Pending());
  EXPECT_PIXEL(*this, 15, 7, kRed);
  EXPECT_PIXEL(*this, 45, 7, kBlack);  // a picture that does not decode draws nothing
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Cut.png"));
  r_->DrawTexture(*cut, {30, 0, 30, 15});
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "warned once";

  r_->HandleDeviceReset();
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "the broken one is not read again";
  r_->BeginFrame(Color::Black());
  r_->DrawTexture(*red, {0, 0, 30, 15});
  EXPECT_PIXEL(*this, 15, 7, kRed);  // a decoded picture is decoded again for the new device
  paths::SetContentRoots(saved);
}

TEST_F(RendererTest, ResizeChangesTheFrameAndRefusesNonsense) {
  std::uint32_t v = r_->SizeVersion();
  r_->Resize(100, 50);
  EXPECT_EQ(r_->Width(), 100);
  EXPECT_EQ(r_->Height(), 50);
  EXPECT_NE(r_->SizeVersion(), v);
  r_->BeginFrame({0, 1, 0, 1});
  EXPECT_PIXEL(*this, 99, 49, kGreen);
  EXPECT_EQ(r_->ReadFrame().width, 100);
  LogCapture log;
  r_->Resize(0, 50);
  EXPECT_EQ(r_->Width(), 100);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(RendererTest, GeometryBatchesDrawInOneCall) {
  r_->BeginFrame(Color::Black());
  std::uint64_t calls = r_->DrawCalls();
  Color32 g{0, 255, 0, 255};
  std::vector<Vertex> v = {
      {{0, 0}, g, {0, 0}}, {{32, 0}, g, {1, 0}}, {{32, 48}, g, {1, 1}}, {{0, 48}, g, {0, 1}}};
  std::vector<int> idx = {0, 1, 2, 0, 2, 3};
  r_->DrawGeometry(&r_->White(), v, idx);
  EXPECT_EQ(r_->DrawCalls(), calls + 1);
  EXPECT_PIXEL(*this, 16, 24, kGreen);
  EXPECT_PIXEL(*this, 48, 24, kBlack);
}

}  // namespace
}  // namespace engine
