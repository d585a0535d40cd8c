// Canvas fit, anchors that follow a resolution change, and grid cells.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIGrid.h"

namespace engine::ui {
namespace {

using testing::UIScene;

// Checks the layout arithmetic first through plain functions and then through a small scene run
// frame by frame. FitCanvas, ApplyAnchors and GridPositions turn numbers into positions and sizes,
// while the scene tests set fields on components, run a frame and read the transforms back.
// Anchors are applied on the first frame and again when the screen size changes, not on every
// frame. A grid lays its children out once and switches itself off, so it must be enabled again or
// told to reposition after a change.
TEST(CanvasFit, DesignAreaAlwaysFitsAndTheLongSideGetsMore) {
  struct Case {
    Vec2 screen;
    float scale;
    Vec2 size;
  } cases[] = {
      {{1920, 1080}, 1, {1920, 1080}},
      {{1280, 720}, 2.f / 3, {1920, 1080}},
      {{2340, 1080}, 1, {2340, 1080}},             // a long phone: wider canvas
      {{1024, 768}, 1024.f / 1920, {1920, 1440}},  // a tablet: taller canvas
  };
  for (auto& c : cases) {
    // The scale is the smaller of the two screen-to-design ratios. For 1024x768 these are 0.533
    // and 0.711, so the width stays 1920 and the height grows to 768 / 0.533 = 1440.
    CanvasFit f = FitCanvas({1920, 1080}, c.screen);
    EXPECT_NEAR(f.scale, c.scale, 1e-5) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(f.size.x, c.size.x, 0.01f);
    EXPECT_NEAR(f.size.y, c.size.y, 0.01f);
    // The canvas corners land on the screen corners; y points up.
    Vec2 topLeft = f.toScreen.Apply({-f.size.x / 2, f.size.y / 2});
    EXPECT_NEAR(topLeft.x, 0, 0.01f);
    EXPECT_NEAR(topLeft.y, 0, 0.01f);
    Vec2 bottomRight = f.toScreen.Apply({f.size.x / 2, -f.size.y / 2});
    EXPECT_NEAR(bottomRight.x, c.screen.x, 0.01f);
    EXPECT_NEAR(bottomRight.y, c.screen.y, 0.01f);
  }
}

TEST(Anchors, PointAndStretchedAnchorsInAParentRect) {
  // Centred on the origin, the parent reaches from -960 to 960 across and from -540 to 540 up.
  Rect parent = Rect::FromCenter({0, 0}, {1920, 1080});
  // Top-right corner, 100 in and 50 down, pivot at the element's top-right.
  auto a = ApplyAnchors(parent, {1, 1}, {1, 1}, {1, 1}, {200, 80}, {-100, -50});
  // The anchor corner (960, 540) plus the offset (-100, -50).
  EXPECT_EQ(a.position, (Vec2{860, 490}));
  EXPECT_EQ(a.size, (Vec2{200, 80}));
  // Full width minus 40 each side, a 100-high bar along the bottom.
  auto b = ApplyAnchors(parent, {0, 0}, {1, 0}, {0.5f, 0}, {-80, 100}, {0, 10});
  // The anchors span the whole width, so x is 1920 - 80. They coincide vertically, so the height
  // is the given 100.
  EXPECT_EQ(b.size, (Vec2{1840, 100}));
  EXPECT_EQ(b.position, (Vec2{0, -530}));
}

TEST(Anchors, AnchoredElementsFollowAResolutionChangeOthersKeepTheirPlace) {
  UIScene s(false, 1920, 1080);
  GameObject* corner = s.Add("Corner", {0, 0});
  auto* r = corner->AddComponent<UIRect>();
  r->size = {200, 80};
  r->pivot = {1, 1};
  r->anchored = true;
  r->anchorMin = r->anchorMax = {1, 1};
  r->offset = {-100, -50};
  GameObject* bar = s.Add("Bar", {0, 0});
  auto* b = bar->AddComponent<UIRect>();
  b->anchored = true;
  b->anchorMin = {0, 0};
  b->anchorMax = {1, 0};
  b->pivot = {0.5f, 0};
  b->size = {0, 100};
  // Added to the stretched width only: 1920 - 40 = 1880 replaces the 0 in size, while the height
  // stays 100.
  b->sizeDelta = {-40, 0};
  GameObject* free = s.Add("Free", {300, 200});
  free->AddComponent<UIRect>();

  s.Frame();
  EXPECT_EQ(corner->transform().LocalPosition().xy(), (Vec2{860, 490}));
  EXPECT_EQ(b->size, (Vec2{1880, 100}));

  // Moving an anchored element by code sticks until the screen changes.
  corner->transform().SetLocalPosition({0, 0, 0});
  s.Frame();
  EXPECT_EQ(corner->transform().LocalPosition().xy(), (Vec2{0, 0}));

  s.ui->SetScreenSize({2340, 1080});  // a wider phone
  s.Frame();
  // Half the new canvas width less the offset, 1170 - 100. The height is still 1080, so y does not
  // change.
  EXPECT_EQ(corner->transform().LocalPosition().xy(), (Vec2{1070, 490}));
  EXPECT_EQ(b->size, (Vec2{2300, 100}));
  EXPECT_EQ(bar->transform().LocalPosition().xy(), (Vec2{0, -540}));
  EXPECT_EQ(free->transform().LocalPosition().xy(), (Vec2{300, 200}));
  EXPECT_NEAR(s.canvas->transform().LocalScale().x, 2.f / 1080, 1e-7) << "the canvas is 2 world units tall";
}

TEST(Grid, CellsForArrangementsAndPivots) {
  // With two cells to a row, item 4 starts the third row at y = -2 * 50.
  auto h = GridPositions(5, GridArrangement::Horizontal, 2, {100, 50}, {0, 1});
  std::vector<Vec2> wantH{{0, 0}, {100, 0}, {0, -50}, {100, -50}, {0, -100}};
  EXPECT_EQ(h, wantH);
  // In a vertical arrangement the limit counts cells per column, so the third item opens a second
  // column.
  auto v = GridPositions(3, GridArrangement::Vertical, 2, {100, 50}, {0, 1});
  std::vector<Vec2> wantV{{0, 0}, {0, -50}, {100, 0}};
  EXPECT_EQ(v, wantV);
  // A limit of 0 keeps everything on one line. The line spans 200 between first and last, and the
  // centred pivot shifts it left by half of that.
  auto centred = GridPositions(3, GridArrangement::Horizontal, 0, {100, 50}, {0.5f, 0.5f});
  std::vector<Vec2> wantC{{-100, 0}, {0, 0}, {100, 0}};
  EXPECT_EQ(centred, wantC);
  EXPECT_TRUE(GridPositions(0, GridArrangement::Horizontal, 3, {1, 1}, {0, 1}).empty());
}

TEST(Grid, LaysOutWhenEnabledSkipsInactiveChildrenAndSwitchesOff) {
  UIScene s(false);
  GameObject* g = s.Add("Grid", {0, 0});
  auto* grid = g->AddComponent<UIGrid>();
  grid->cellSize = {100, 100};
  grid->maxPerLine = 2;
  GameObject* kids[4];
  for (int i = 0; i < 4; ++i) kids[i] = s.Add("Cell", {500, 500}, g);
  // An inactive child leaves no gap: the third child takes the second cell and the fourth starts
  // the next row.
  kids[1]->SetActive(false);
  s.Frame();
  EXPECT_EQ(kids[0]->transform().LocalPosition().xy(), (Vec2{0, 0}));
  EXPECT_EQ(kids[2]->transform().LocalPosition().xy(), (Vec2{100, 0}));
  EXPECT_EQ(kids[3]->transform().LocalPosition().xy(), (Vec2{0, -100}));
  EXPECT_EQ(kids[1]->transform().LocalPosition().xy(), (Vec2{500, 500}));
  EXPECT_FALSE(grid->Enabled());

  // Enabling again lays out again (here after a reorder).
  kids[3]->transform().SetSiblingIndex(0);
  grid->SetEnabled(true);
  s.Frame();
  EXPECT_EQ(kids[3]->transform().LocalPosition().xy(), (Vec2{0, 0}));
  EXPECT_EQ(kids[0]->transform().LocalPosition().xy(), (Vec2{100, 0}));

  // Smooth layout glides there.
  grid->animateSmoothly = true;
  kids[1]->SetActive(true);
  // The order is now 3, 0, 1, 2 with all active, so this child belongs in the third cell, at (0,
  // -100).
  grid->Reposition();
  EXPECT_EQ(kids[1]->transform().LocalPosition().xy(), (Vec2{500, 500})) << "starts where it was";
  s.Frames(30);
  EXPECT_NEAR(kids[1]->transform().LocalPosition().x, 0, 1e-3);
  EXPECT_NEAR(kids[1]->transform().LocalPosition().y, -100, 1e-3);
}

}  // namespace
}  // namespace engine::ui
