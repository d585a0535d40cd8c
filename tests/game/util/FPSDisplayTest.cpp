// The frame-time overlay: its geometry, its text, its smoothing and the label
// it draws.
#include "game/util/FPSDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UISystem.h"

namespace {

TEST(FPSDisplayLayout, FollowsTheScreenHeightWithIntegerDivision) {
  struct Case {
    int w, h;
    engine::RectF rect;
    int fontSize;
  };
  const Case cases[] = {
      {1920, 1080, {0, 980, 1920, 21}, 43},  // 21.6 and 43.2 cut down
      {1280, 720, {0, 620, 1280, 14}, 28},
      {2340, 1079, {0, 979, 2340, 21}, 43},
      {320, 60, {0, -40, 320, 1}, 2},  // a tiny frame puts the top above it, unclamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const FPSDisplay::Layout layout = FPSDisplay::LayoutFor(c.w, c.h);
    EXPECT_EQ(layout.rect, c.rect) << layout.rect.x << ", " << layout.rect.y << ", " << layout.rect.w << ", "
                                   << layout.rect.h;
    EXPECT_EQ(layout.fontSize, c.fontSize);
  }
}

TEST(FPSDisplayText, ShowsMillisecondsAndWholeFramesPerSecond) {
  struct Case {
    float deltaTime;
    const char* text;
  };
  const Case cases[] = {
      {0.0166f, "16.6 ms (60 fps)"}, {1.f / 30.f, "33.3 ms (30 fps)"},
      {0.001f, "1.0 ms (1000 fps)"}, {2.f, "2000.0 ms (1 fps)"},  // 0.5 fps: halves round away from zero
      {0.f, "0.0 ms (inf fps)"},                                  // nothing measured yet
  };
  for (const Case& c : cases) EXPECT_EQ(FPSDisplay::FormatText(c.deltaTime), c.text) << c.deltaTime;
}

// A headless frame of 640 x 1080 with the render and interface systems, and
// the overlay on its own object.
class FPSDisplayScene : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 1080;
  void SetUp() override {
    engine::RendererOptions o;
    o.width = kW;
    o.height = kH;
    o.headless = true;
    renderer_ = engine::Renderer::Create(o);
    ASSERT_TRUE(renderer_);
    world_ = std::make_unique<engine::World>();
    world_->AddSystem(std::make_unique<engine::RenderSystem>(*renderer_));
    world_->AddSystem(std::make_unique<engine::ui::UISystem>());
    display_ = world_->CreateObject("Bridge")->AddComponent<FPSDisplay>();
  }
  void TearDown() override {
    world_.reset();  // components first, then the renderer they drew with
    renderer_.reset();
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world_->Frame(dt);
  }
  // The red pixels of the frame: their count and bounding box.
  struct RedArea {
    int count = 0, minX = kW, minY = kH, maxX = -1, maxY = -1;
  };
  RedArea FindRed() {
    RedArea a;
    engine::Image img = renderer_->ReadFrame();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        engine::Color32 c = img.At(x, y);
        if (c.r < 150 || c.g > 80 || c.b > 80) continue;
        ++a.count;
        a.minX = std::min(a.minX, x), a.maxX = std::max(a.maxX, x);
        a.minY = std::min(a.minY, y), a.maxY = std::max(a.maxY, y);
      }
    return a;
  }

  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::World> world_;
  FPSDisplay* display_ = nullptr;
};

TEST_F(FPSDisplayScene, SmoothsUnscaledFrameTimeFromZero) {
  world_->time().SetTimeScale(0);  // paused: the reading still follows real frames
  Frames(1, 0.02f);
  EXPECT_NEAR(display_->deltaTime, 0.002f, 1e-6f) << "a tenth of the first frame";
  Frames(1, 0.02f);
  EXPECT_NEAR(display_->deltaTime, 0.0038f, 1e-6f);
  Frames(200, 0.02f);
  EXPECT_EQ(FPSDisplay::FormatText(display_->deltaTime), "20.0 ms (50 fps)");
}

TEST_F(FPSDisplayScene, DrawsARedLabelAtTheLowerLeftWhileEnabled) {
  EXPECT_NE(engine::ComponentRegistry::Instance().Find("FPSDisplay"), nullptr)
      << "the bridge adds the overlay by its registered type";
  Frames(3, 1.f / 60.f);
  RedArea red = FindRed();
  ASSERT_GT(red.count, 200) << "a red label";
  EXPECT_LT(red.minX, 10) << "at the left edge";
  EXPECT_GE(red.minY, 980) << "its top at 1080 - 100";
  EXPECT_LT(red.minY, 995);
  EXPECT_GT(red.maxY - red.minY, 30) << "glyphs of the 43-pixel font, taller than the 21-pixel rect";

  display_->SetEnabled(false);
  Frames(1, 1.f / 60.f);
  EXPECT_EQ(FindRed().count, 0) << "a disabled overlay draws nothing";
}

}  // namespace
