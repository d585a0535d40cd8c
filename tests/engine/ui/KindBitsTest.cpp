// The interface finds its elements, canvases, labels and panels by kind bits
// instead of dynamic casts; the bits must agree with the types for every
// registered component, or a walk would skip an element or cast a stranger.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UIFixture.h"
#include "engine/core/ComponentRegistry.h"

namespace engine::ui::testing {
namespace {

TEST(UIKindBits, AgreeWithTheTypeOfEveryRegisteredComponent) {
  int rects = 0;
  for (const std::string& name : ComponentRegistry::Instance().Names()) {
    SCOPED_TRACE(name);
    std::unique_ptr<Component> c = ComponentRegistry::Instance().Find(name)->create();
    const std::uint32_t bits = c->KindBits();
    EXPECT_EQ((bits & kKindRect) != 0, dynamic_cast<UIRect*>(c.get()) != nullptr);
    EXPECT_EQ((bits & kKindCanvas) != 0, dynamic_cast<Canvas*>(c.get()) != nullptr);
    EXPECT_EQ((bits & kKindLabel) != 0, dynamic_cast<UILabel*>(c.get()) != nullptr);
    EXPECT_EQ((bits & kKindPanel) != 0, dynamic_cast<UIPanel*>(c.get()) != nullptr);
    EXPECT_EQ(AsRect(c.get()), dynamic_cast<UIRect*>(c.get()));
    rects += AsRect(c.get()) != nullptr;
  }
  EXPECT_GE(rects, 4) << "the registry holds at least the canvas, label, panel and sprite";
}

// The canvas of an element is the nearest live one up the tree: a canvas
// being destroyed on the way is passed over, as GetComponent passes it over.
TEST(UIKindBits, ElementFindsTheNearestLiveCanvas) {
  UIScene s(false);
  GameObject* inner = s.world->CreateObject("Inner", &s.canvas->gameObject());
  auto* innerCanvas = inner->AddComponent<Canvas>();
  auto* label = s.world->CreateObject("Label", inner)->AddComponent<UILabel>();
  EXPECT_EQ(label->GetCanvas(), innerCanvas);
  s.world->Destroy(innerCanvas);
  EXPECT_EQ(label->GetCanvas(), s.canvas);
  EXPECT_EQ(s.canvas->GetCanvas(), s.canvas) << "a canvas is its own";
}

}  // namespace
}  // namespace engine::ui::testing
