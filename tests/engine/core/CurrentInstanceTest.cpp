// "The current one" of the world and the renderer is the newest instance
// still alive, whatever order instances die in; a dead one is never returned.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Creates three instances, destroys them in `order` and checks Current()
// after each death against the newest survivor.
template <typename T, typename Make>
void CheckDeathOrders(Make make) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    T* before = T::Current();
    std::vector<std::unique_ptr<T>> live;
    for (int i = 0; i < 3; ++i) live.push_back(make());
    ASSERT_TRUE(live[0] && live[1] && live[2]);
    EXPECT_EQ(T::Current(), live[2].get());
    for (int dying : order) {
      live[dying].reset();
      T* newest = before;
      for (auto& l : live)
        if (l) newest = l.get();
      EXPECT_EQ(T::Current(), newest) << "after instance " << dying << " died";
    }
    EXPECT_EQ(T::Current(), before);
  }
}

}  // namespace

TEST(CurrentInstance, WorldIsTheNewestLiveOne) {
  CheckDeathOrders<World>([] { return std::make_unique<World>(); });
}

TEST(CurrentInstance, RendererIsTheNewestLiveOne) {
  CheckDeathOrders<Renderer>([] {
    RendererOptions o;
    o.width = 16;
    o.height = 16;
    o.headless = true;
    return Renderer::Create(o);
  });
}
