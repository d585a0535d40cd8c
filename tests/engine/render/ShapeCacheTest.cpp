// Drawings rasterised ahead of their first draw: whatever the worker has got
// to, a drawing's picture is the one it would have had, and it is handed out
// once; sprites built hidden are prepared before they are shown.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/ShapeRaster.h"

namespace engine {
namespace {

using namespace engine::testing;

Json CachePanel(int i) {
  return Json{
      {"pixelsPerUnit", 100},
      {"shapes",
       {{{"kind", "rectangle"}, {"size", {6, 3}}, {"cornerRadius", 0.2}, {"fill", "#263238"}},
        {{"kind", "circle"}, {"size", {1 + 0.1 * i, 0.7}}, {"rotation", 10 * i}, {"fill", "#fbc02d"}}}}};
}

TEST(ShapeCache, EveryPictureIsTheDrawingsOwnWhateverTheWorkerReached) {
  ShapeCache cache;
  cache.Start();
  std::vector<Json> drawings;
  for (int i = 0; i < 12; ++i) drawings.push_back(CachePanel(i));
  // A key is the drawing's text after a prefix of our own.
  auto key = [&](int i) { return "p" + std::to_string(i) + ":" + drawings[i].dump(); };
  auto at = [](int i) { return std::to_string(i).size() + 2; };
  for (int i = 0; i < 12; ++i) cache.Prepare(key(i), at(i));
  cache.Prepare(key(0), at(0));  // a key is queued once
  // Taken from the back: the last ones are still queued, the first may be done.
  for (int i = 11; i >= 0; --i) {
    SCOPED_TRACE(i);
    ShapeCache::Picture p = cache.Take(key(i), drawings[i]);
    const ShapeCache::Picture want = ShapeCache::Make(drawings[i]);
    EXPECT_TRUE(p.error.empty());
    EXPECT_EQ(p.pixelsPerUnit, 100);
    ASSERT_EQ(p.image.width, want.image.width);
    EXPECT_EQ(p.image.rgba, want.image.rgba);
  }
  EXPECT_EQ(cache.Pending(), 0);
  // Not prepared, or taken already: made on the spot.
  EXPECT_EQ(cache.Take(key(3), drawings[3]).image.rgba, ShapeCache::Make(drawings[3]).image.rgba);
  // A bad drawing comes back as its error, without a picture, whether the
  // worker or the caller made it.
  const Json hexagon{{"kind", "hexagon"}};
  cache.Prepare(hexagon.dump());
  for (int i = 0; i < 500 && cache.Pending() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ShapeCache::Picture bad = cache.Take(hexagon.dump(), hexagon);
  EXPECT_NE(bad.error.find("kind"), std::string::npos);
  EXPECT_TRUE(bad.image.Empty());
}

TEST(ShapeCache, GoingAwayWithALongQueueStopsAfterTheDrawingInHand) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    ShapeCache cache;
    cache.Start();
    for (int i = 0; i < 200; ++i) cache.Prepare(CachePanel(i).dump());
  }
  // 200 panels would take seconds; stopping takes one at most.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(ShapeCache, ASpriteBuiltHiddenIsRasterisedBeforeItIsShown) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  s.AddCamera(0, 0, 8);
  SpriteRenderer* panel = s.AddShape("Panel", {0, 0, 0}, RectShape(4, 2, "#ff0000"));
  panel->gameObject().SetActive(false);
  ASSERT_NE(s.renderer->Shapes(), nullptr);
  s.Frame();  // the first frame is left to itself
  EXPECT_EQ(s.renderer->Shapes()->MadeAhead(), 0);
  s.Frame();
  for (int i = 0; i < 500 && s.renderer->Shapes()->MadeAhead() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.renderer->Shapes()->MadeAhead(), 1);
  EXPECT_EQ(s.renderer->Shapes()->Pending(), 0);
  EXPECT_PIXEL(s, 160, 90, kBlack);  // hidden
  panel->gameObject().SetActive(true);
  s.Frame();
  EXPECT_PIXEL(s, 160, 90, kRed);
  EXPECT_PIXEL(s, 160 + 18, 90 + 6, kRed);
  EXPECT_PIXEL(s, 160 + 26, 90, kBlack);  // 2 units = 22.5 pixels from the centre
}

}  // namespace
}  // namespace engine
