// The interface drawn headless: labels, fills, clipping and group alpha,
// checked on chosen pixels of the frame.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/TextRasterizer.h"

namespace engine::ui {
namespace {

using testing::kFrameH;
using testing::kFrameW;
using testing::Near;
using testing::Str;
using testing::UIScene;

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

// Pixels of the frame inside a canvas rect whose colour is near `c`.
int CountNear(UIScene& s, const Rect& canvasRect, Color32 c, int tolerance = 60) {
  Image img = s.renderer->ReadFrame();
  Vec2 a = UIScene::Pixel({canvasRect.x, canvasRect.YMax()}),
       b = UIScene::Pixel({canvasRect.XMax(), canvasRect.y});
  int n = 0;
  for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
    for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
      if (testing::Near(img.At(x, y), c, tolerance)) ++n;
  return n;
}

TEST(UIRender, LabelTextIsDrawnWhereTheLabelIs) {
  UIScene s;
  ASSERT_TRUE(s.renderer);
  auto* label = s.Add("Title", {-400, 200})->AddComponent<UILabel>();
  label->SetText("Привет, Ähre!");  // Cyrillic and accented Latin
  label->fontSize = 96;
  label->color = {1, 1, 0, 1};
  s.Frame();
  Vec2 size = label->PrintedSize();
  ASSERT_GT(size.x, 300);
  ASSERT_GT(size.y, 60);
  Rect box = Rect::FromCenter({-400, 200}, size);
  const Color32 yellow{255, 255, 0, 255};
  int inside = CountNear(s, box, yellow);
  EXPECT_GT(inside, 60) << "glyph pixels inside the label's rect";
  // Nothing of it leaks anywhere else: the rest of the frame stays black.
  Rect everywhere = Rect::FromCenter({0, 0}, {1920, 1080});
  EXPECT_EQ(CountNear(s, everywhere, yellow), inside);
  // The glyphs do not fill the box either (it is text, not a block).
  EXPECT_LT(inside, static_cast<int>(size.x / 4 * size.y / 4 * 0.7f));
}

TEST(UIRender, UnchangedLabelTextIsRenderedOnce) {
  UIScene s;
  ASSERT_TRUE(s.renderer);
  auto* score = s.Add("Score", {0, 0})->AddComponent<UILabel>();
  score->SetText("1200");
  auto* other = s.Add("Other", {0, -200})->AddComponent<UILabel>();
  other->SetText("Best 900");
  s.Frame();
  const auto before = TextRasterizer::Instance().RenderCount();
  EXPECT_EQ(score->RenderCount(), 1);
  s.Frames(30);
  score->SetText("1200");  // the same text again
  s.Frames(30);
  EXPECT_EQ(score->RenderCount(), 1);
  EXPECT_EQ(TextRasterizer::Instance().RenderCount(), before)
      << "60 frames of unchanged labels cost no rendering";

  score->alpha = 0.5f;  // fading draws the same pixels with less alpha
  s.Frame();
  EXPECT_EQ(score->RenderCount(), 1);

  score->SetText("1250");
  s.Frame();
  EXPECT_EQ(score->RenderCount(), 2);
  score->color = {1, 0, 0, 1};
  s.Frame();
  EXPECT_EQ(score->RenderCount(), 3);
  UILabel::InvalidateAll();  // a language switch
  s.Frame();
  EXPECT_EQ(score->RenderCount(), 4);
  EXPECT_EQ(other->RenderCount(), 2);
}

TEST(UIRender, ClipPanelHidesWhatIsOutsideItsWindow) {
  UIScene s;
  ASSERT_TRUE(s.renderer);
  GameObject* p = s.Add("Clip", {0, 0});
  auto* panel = p->AddComponent<UIPanel>();
  panel->clipping = true;
  panel->clipSize = {400, 400};
  s.AddSprite("Inside", {0, 0}, {200, 200}, {1, 0, 0, 1}, p);
  s.AddSprite("Outside", {600, 0}, {200, 200}, {1, 0, 0, 1}, p);
  s.AddSprite("Across", {-200, 0}, {200, 200}, {1, 0, 0, 1}, p);  // half in
  s.AddSprite("Unclipped", {600, 300}, {100, 100}, {1, 0, 0, 1});
  s.Frame();
  auto expect = [&](Vec2 at, Color32 want) {
    Color32 got = s.PixelAt(at);
    EXPECT_TRUE(Near(got, want)) << "at canvas " << at.x << "," << at.y << " got " << Str(got);
  };
  expect({0, 0}, kRed);
  expect({600, 0}, kBlack);
  expect({-160, 0}, kRed);
  expect({-240, 0}, kBlack);
  expect({600, 300}, kRed);

  // The offset slides the window over the content (a bar revealed from the left).
  panel->clipOffset = {-400, 0};
  s.Frame();
  expect({0, 0}, kBlack);
  expect({-240, 0}, kRed);
}

TEST(UIRender, FillAmountAndGroupAlpha) {
  UIScene s;
  ASSERT_TRUE(s.renderer);
  // The bar is a picture (a drawing rasterised to a texture): left half red, right half blue.
  UISprite* bar = s.AddSprite("Bar", {-400, 0}, {400, 100}, Color::White());
  bar->SetShape(Json{{"pixelsPerUnit", 20},
                     {"shapes",
                      {{{"kind", "rectangle"}, {"size", {2, 1}}, {"center", {-1, 0}}, {"fill", "#ff0000"}},
                       {{"kind", "rectangle"}, {"size", {2, 1}}, {"center", {1, 0}}, {"fill", "#0000ff"}}}}});
  bar->fillType = FillType::Horizontal;
  bar->SetFillAmount(0.75f);  // shows x -600..-300: the whole red half and half the blue one
  UISprite* pie = s.AddSprite("Pie", {400, 0}, {400, 400}, {1, 0, 0, 1});
  pie->fillType = FillType::Radial;
  pie->SetFillAmount(0.25f);  // the top-right quarter
  GameObject* group = s.Add("Faded", {0, -300});
  group->AddComponent<UIPanel>()->alpha = 0.5f;
  s.AddSprite("Child", {0, 0}, {200, 100}, {1, 0, 0, 1}, group);
  s.Frame();

  constexpr Color32 kBlue{0, 0, 255, 255};
  EXPECT_TRUE(Near(s.PixelAt({-420, 0}), kRed)) << "the picture is cut, not squeezed";
  EXPECT_TRUE(Near(s.PixelAt({-360, 0}), kBlue));
  EXPECT_TRUE(Near(s.PixelAt({-260, 0}), kBlack)) << "past the fill";
  EXPECT_TRUE(Near(s.PixelAt({480, 80}), kRed)) << "pie: top right";
  EXPECT_TRUE(Near(s.PixelAt({320, 80}), kBlack)) << "pie: top left";
  EXPECT_TRUE(Near(s.PixelAt({480, -80}), kBlack)) << "pie: bottom right";
  Color32 half = s.PixelAt({0, -300});
  EXPECT_NEAR(half.r, 128, 3) << "a panel's alpha fades its children: " << Str(half);

  bar->fillInvert = true;
  s.Frame();
  EXPECT_TRUE(Near(s.PixelAt({-480, 0}), kRed)) << "inverted: from the right";
  EXPECT_TRUE(Near(s.PixelAt({-260, 0}), kBlue));
  EXPECT_TRUE(Near(s.PixelAt({-560, 0}), kBlack));
}

// Draws a red frame-time line from its OnGUI hook, as a debug overlay does.
class FrameTimeOverlay : public Component {
 public:
  std::string text = "16.6 ms (60 fps)";
  void OnGUI() override {
    OverlayStyle style;
    style.fontSize = 24;
    style.color = {1, 0, 0, 1};
    Overlay::Label(RectF{0, kFrameH - 60.f, static_cast<float>(kFrameW), 20}, text, style);
  }
};

TEST(UIRender, RadialFillDrawsEveryAmount) {
  // The software renderer once dropped the whole fan at some amounts (0.7, 0.8).
  for (float amount : {0.3f, 0.6f, 0.7f, 0.75f, 0.8f, 0.95f}) {
    UIScene s;
    ASSERT_TRUE(s.renderer);
    UISprite* pie = s.AddSprite("Pie", {250, -60}, {120, 120}, {1, 0, 0, 1});
    pie->fillType = FillType::Radial;
    pie->SetFillAmount(amount);
    s.Frame();
    EXPECT_TRUE(Near(s.PixelAt({280, -30}), kRed)) << "top right at " << amount;
    // Three quarters and more cover the bottom left too.
    if (amount >= 0.75f) {
      EXPECT_TRUE(Near(s.PixelAt({220, -90}), kRed)) << "bottom left at " << amount;
    }
  }
}

TEST(UIRender, OverlayLabelsDrawOverTheCanvasAndKeepTheirTexture) {
  UIScene s;
  ASSERT_TRUE(s.renderer);
  s.AddSprite("Under", {0, 0}, {1920, 1080}, {0, 0, 1, 1});  // a blue canvas under the overlay
  auto* overlay = s.world->CreateObject("Fps")->AddComponent<FrameTimeOverlay>();
  s.Frames(2);
  Image img = s.renderer->ReadFrame();
  int red = 0, elsewhere = 0;
  for (int y = 0; y < kFrameH; ++y)
    for (int x = 0; x < kFrameW; ++x) {
      Color32 c = img.At(x, y);
      if (c.r > 180 && c.b < 80) (y >= kFrameH - 60 && y < kFrameH - 25 && x < 240 ? red : elsewhere)++;
    }
  EXPECT_GT(red, 50) << "text at the upper left of its rect";
  EXPECT_EQ(elsewhere, 0);

  const auto renders = TextRasterizer::Instance().RenderCount();
  s.Frames(20);
  EXPECT_EQ(TextRasterizer::Instance().RenderCount(), renders)
      << "unchanged overlay text is not rendered again";
  overlay->text = "17.0 ms (59 fps)";
  s.Frame();
  EXPECT_EQ(TextRasterizer::Instance().RenderCount(), renders + 1);
  overlay->SetEnabled(false);
  s.Frame();
  EXPECT_TRUE(Near(s.renderer->ReadPixel(20, kFrameH - 48), {0, 0, 255, 255}))
      << "a label shows only while its OnGUI asks for it";
}

}  // namespace
}  // namespace engine::ui
