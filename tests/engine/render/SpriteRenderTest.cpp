// Sprites drawn headless: placement under the camera, flips, rotation,
// pivots, sort order, shape edges and camera layers.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Templates.h"

namespace engine {
namespace {

using namespace engine::testing;

// 320x180 frame, orthographic size 8: 180 / 16 = 11.25 pixels per unit.
constexpr float kPx = 11.25f;

TEST(SpriteRender, RedSquareLandsAtItsWorldPositionUnderTheCamera) {
  struct Case {
    Vec2 camera, square;
  };
  for (Case c :
       {Case{{0, 0}, {4, 2}}, Case{{4, 2}, {4, 2}}, Case{{-3, 1}, {0, 0}}, Case{{0, 0}, {-10, -5}}}) {
    SCOPED_TRACE(::testing::Message() << "camera " << c.camera.x << "," << c.camera.y << " square "
                                      << c.square.x << "," << c.square.y);
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    s.AddCamera(c.camera.x, c.camera.y, 8);
    s.AddShape("Square", {c.square.x, c.square.y, 0}, RectShape(2, 2, "#ff0000"));
    s.Frame();
    // Expected centre on screen; the square is 2 units = 22.5 pixels wide.
    float cx = 160 + (c.square.x - c.camera.x) * kPx, cy = 90 - (c.square.y - c.camera.y) * kPx;
    int x = static_cast<int>(cx), y = static_cast<int>(cy);
    EXPECT_PIXEL(s, x, y, kRed);
    EXPECT_PIXEL(s, x - 8, y - 8, kRed);
    EXPECT_PIXEL(s, x + 8, y + 8, kRed);
    EXPECT_PIXEL(s, x - 14, y, kBlack);
    EXPECT_PIXEL(s, x + 14, y, kBlack);
    EXPECT_PIXEL(s, x, y - 14, kBlack);
    EXPECT_PIXEL(s, x, y + 14, kBlack);
  }
}

TEST(SpriteRender, FlipsScaleMirrorsAndRotationTurnThePicture) {
  // Left half red, right half blue; 2 x 2 units at the origin.
  Json halves = {{"pixelsPerUnit", 20},
                 {"shapes",
                  {{{"kind", "rectangle"}, {"size", {1, 2}}, {"center", {-0.5, 0}}, {"fill", "#ff0000"}},
                   {{"kind", "rectangle"}, {"size", {1, 2}}, {"center", {0.5, 0}}, {"fill", "#0000ff"}}}}};
  struct Case {
    const char* name;
    bool flipX, flipY;
    Vec3 scale;
    float angle;
    // Colours seen left, right, above and below the centre.
    Color32 left, right, up, down;
  };
  const Case cases[] = {
      {"plain", false, false, {1, 1, 1}, 0, kRed, kBlue, {}, {}},
      {"flipX", true, false, {1, 1, 1}, 0, kBlue, kRed, {}, {}},
      {"negative x scale", false, false, {-1, 1, 1}, 0, kBlue, kRed, {}, {}},
      {"flipX and negative scale cancel", true, false, {-1, 1, 1}, 0, kRed, kBlue, {}, {}},
      {"flipY keeps left and right", false, true, {1, 1, 1}, 0, kRed, kBlue, {}, {}},
      // A quarter turn counter-clockwise moves the left half to the bottom.
      {"turned 90", false, false, {1, 1, 1}, 90, {}, {}, kBlue, kRed},
      {"turned -90", false, false, {1, 1, 1}, -90, {}, {}, kRed, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    s.AddCamera();
    SpriteRenderer* sr = s.AddShape("Halves", {0, 0, 0}, halves);
    sr->flipX = c.flipX;
    sr->flipY = c.flipY;
    sr->transform().SetLocalScale(c.scale);
    sr->transform().SetEulerAngles({0, 0, c.angle});
    s.Frame();
    if (c.left.a) EXPECT_PIXEL(s, 154, 90, c.left);
    if (c.right.a) EXPECT_PIXEL(s, 166, 90, c.right);
    if (c.up.a) EXPECT_PIXEL(s, 160, 84, c.up);
    if (c.down.a) EXPECT_PIXEL(s, 160, 96, c.down);
  }
}

TEST(SpriteRender, PivotPlacesThePictureAndFlipsMirrorAboutIt) {
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "plain");
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    s.AddCamera();
    SpriteRenderer* sr = s.AddShape("Bar", {0, 0, 0}, RectShape(2, 2, "#00ff00"));
    sr->pivot = {0, 0.5f};  // left edge on the object's position
    sr->flipX = flip;
    s.Frame();
    int ahead = flip ? 160 - 12 : 160 + 12, behind = flip ? 160 + 6 : 160 - 6;
    EXPECT_PIXEL(s, ahead, 90, kGreen);
    EXPECT_PIXEL(s, behind, 90, kBlack);
  }
}

TEST(SpriteRender, SortingLayerThenOrderThenDepthThenCreation) {
  struct Case {
    const char* name;
    const char* redLayer;
    int redOrder;
    float redZ;
    const char* greenLayer;
    int greenOrder;
    float greenZ;
    Color32 top;
  };
  // Red is made first, green second, both at the same place.
  const Case cases[] = {
      {"higher order wins", "Default", 0, 0, "Default", 1, 0, kGreen},
      {"order beats creation", "Default", 3, 0, "Default", 1, 0, kRed},
      {"later layer beats order", "Foreground", 0, 0, "Default", 9, 0, kRed},
      {"nearer draws over farther", "Default", 0, -1, "Default", 0, 2, kRed},
      {"depth matters only within an order", "Default", 0, 5, "Default", -1, -5, kRed},
      {"all equal: made later on top", "Default", 0, 0, "Default", 0, 0, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    s.AddCamera();
    SpriteRenderer* red = s.AddShape("Red", {0, 0, c.redZ}, RectShape(2, 2, "#ff0000"));
    SpriteRenderer* green = s.AddShape("Green", {0, 0, c.greenZ}, RectShape(2, 2, "#00ff00"));
    red->sortingLayer = SortingLayer(std::string(c.redLayer));
    red->orderInLayer = c.redOrder;
    green->sortingLayer = SortingLayer(std::string(c.greenLayer));
    green->orderInLayer = c.greenOrder;
    s.Frame();
    EXPECT_PIXEL(s, 160, 90, c.top);
  }
}

TEST(SpriteRender, CapsuleHasRoundCapsNoCracksAndAnOutlineBand) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  s.AddCamera();
  // 6 x 2 units: x spans 160 +- 33.75 px, y spans 90 +- 11.25 px.
  s.AddShape("Limb", {0, 0, 0},
             {{"kind", "capsule"},
              {"size", {6, 2}},
              {"fill", "#ff0000"},
              {"outline", "#0000ff"},
              {"outlineWidth", 0.4},
              {"pixelsPerUnit", 20}});
  s.Frame();
  EXPECT_PIXEL(s, 128, 81, kBlack);  // inside the bounding box corner, outside the cap
  EXPECT_PIXEL(s, 191, 99, kBlack);
  EXPECT_PIXEL(s, 128, 90, kBlue);  // the tip of the left cap is outline
  EXPECT_PIXEL(s, 160, 80, kBlue);  // the top edge band
  // The body is one solid fill from cap to cap: no seams.
  for (int x = 134; x <= 186; ++x) EXPECT_PIXEL(s, x, 90, kRed);
}

TEST(SpriteRender, HiddenObjectsDisabledRenderersAndClearColourDrawNothing) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  Camera* cam = s.AddCamera();
  cam->backgroundColor = {0, 0, 1, 1};
  SpriteRenderer* a = s.AddShape("A", {-4, 0, 0}, RectShape(2, 2, "#ff0000"));
  SpriteRenderer* b = s.AddShape("B", {4, 0, 0}, RectShape(2, 2, "#ff0000"));
  SpriteRenderer* c = s.AddShape("C", {0, 0, 0}, RectShape(2, 2, "#ff0000"));
  a->gameObject().SetActive(false);
  b->SetEnabled(false);
  c->SetAlpha(0);
  s.Frame();
  EXPECT_PIXEL(s, 160 - 45, 90, kBlue);
  EXPECT_PIXEL(s, 160 + 45, 90, kBlue);
  EXPECT_PIXEL(s, 160, 90, kBlue);
  EXPECT_EQ(s.render->LastDrawnCount(), 1);  // C is drawn (invisibly); A and B are skipped
}

TEST(SpriteRender, ColourTintsAndAlphaBlends) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  s.AddCamera();
  SpriteRenderer* white = s.AddShape("White", {0, 0, 0}, RectShape(2, 2, "#ffffff"));
  white->color = {0, 1, 0, 0.5f};
  s.Frame();
  EXPECT_PIXEL(s, 160, 90, (Color32{0, 128, 0, 255}));
}

// A background camera with a field of view draws layer 30 with perspective;
// the main orthographic camera draws the rest over it.
TEST(SpriteRender, BackgroundCameraDrawsItsLayersWithPerspective) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  Camera* back = s.AddCamera();
  back->orthographic = false;
  back->fieldOfView = 60;
  back->depth = -1;
  back->SetCullingLayers({30});
  Camera* main = s.AddCamera();
  main->clearFlags = CameraClear::Nothing;
  main->cullingMask = ~(1u << 30);

  SpriteRenderer* tile = s.AddShape("Tile", {2, 0, 10}, RectShape(1, 1, "#00ff00"));
  tile->gameObject().SetLayer(30);
  s.AddShape("Sprite", {-4, 0, 0}, RectShape(2, 2, "#ff0000"));
  s.Frame();
  // 20 units deep at 60 degrees: 180 / (2 tan 30 * 20) = 7.79 px per unit.
  const float k = 180.f / (2.f * std::tan(30.f * kDeg2Rad) * 20.f);
  EXPECT_PIXEL(s, static_cast<int>(160 + 2 * k), 90, kGreen);
  EXPECT_PIXEL(s, static_cast<int>(160 + 2 * kPx), 90, kBlack);  // where the orthographic camera would put it
  EXPECT_PIXEL(s, static_cast<int>(160 - 4 * kPx), 90, kRed);
  EXPECT_PIXEL(s, static_cast<int>(160 - 4 * k * 2), 90,
               kBlack);  // the sprite is not drawn by the background camera
}

TEST(SpriteRender, ContentFieldsLoadAndABadSortingLayerIsNamed) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  Json scene = Json::parse(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 8, "backgroundColor": "#000000"}]},
    {"name": "Front", "position": [0, 0, 0], "components": [{"type": "SpriteRenderer", "sortingLayer": "Foreground",
      "shape": {"kind": "rectangle", "size": [2, 2], "fill": "#00ff00", "pixelsPerUnit": 20}}]},
    {"name": "Back", "position": [0, 0, 0], "components": [{"type": "SpriteRenderer", "orderInLayer": 7,
      "color": [1, 0, 0, 1], "flipX": true, "size": [4, 2], "pivot": [0.5, 0.5],
      "shape": {"kind": "rectangle", "size": [1, 1], "fill": "#ffffff", "pixelsPerUnit": 20}}]},
    {"name": "Typo", "components": [{"type": "SpriteRenderer", "sortingLayer": "Forground"}]}
  ]})");
  LogCapture log;
  EXPECT_EQ(templates::BuildScene(*s.world, scene, "test-scene"), 1);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Forground")) << "the bad name is in the error line";
  s.Frame();
  EXPECT_PIXEL(s, 160, 90, kGreen);                               // the later layer draws over order 7
  EXPECT_PIXEL(s, static_cast<int>(160 + 1.5f * kPx), 90, kRed);  // size stretches the white square, tinted
}

// The demo scene of the game's --demo flag: it must load without an error
// line, and every sprite it names must exist among the generated sprites.
TEST(SpriteRender, DemoSceneLoadsCleanlyAndFindsEverySprite) {
  auto saved = paths::ContentRoots();
  paths::SetContentRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
  sortingLayers::Reload();
  {
    RenderScene s(640, 360);
    ASSERT_TRUE(s.Ok());
    auto json = resources::LoadJson("Scenes/Demo");
    ASSERT_TRUE(json);
    LogCapture log;
    EXPECT_EQ(templates::BuildScene(*s.world, *json, "Scenes/Demo"), 0);
    int sprites = 0;
    for (SpriteRenderer* sr : s.world->FindObjectsOfType<SpriteRenderer>()) {
      ++sprites;
      EXPECT_NE(sr->GetTexture(*s.renderer), nullptr) << sr->gameObject().Path() << " " << sr->Sprite();
    }
    EXPECT_GT(sprites, 50);
    EXPECT_GE(Camera::AllCameras(*s.world).size(), 3u);  // main plus two background cameras
    for (int i = 0; i < 30; ++i) s.Frame();
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
    EXPECT_GT(s.render->LastDrawnCount(), 50);
  }
  paths::SetContentRoots(saved);
  sortingLayers::Reload();
}

}  // namespace
}  // namespace engine
