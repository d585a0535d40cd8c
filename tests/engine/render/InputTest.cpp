// Pointer, touches and keys as game code sees them frame by frame.
#include "engine/render/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Feeds made-up pointer and key events to an Input system and checks what game code would read
// after each frame. A test injects events, calls Frame() so that the world takes them in, and only
// then queries the state. That order matters because pressed and released last a single frame and
// the next Frame() replaces them. Each test starts with a fresh World, so no held key or finger
// carries over.
class InputTest : public ::testing::Test {
 protected:
  // AddSystem takes ownership and hands back a plain pointer, so input_ must not be deleted here.
  // Members are built in declaration order, so world_ has to stay declared above input_.
  InputTest() : input_(world_.AddSystem(std::make_unique<Input>())) {}
  void Frame() { world_.Frame(1.f / 60.f); }
  World world_;
  Input* input_;
};

TEST_F(InputTest, PressHoldReleaseLastOneFrameEach) {
  EXPECT_EQ(Input::Current(), input_);
  input_->InjectPointerDown({10, 20});
  Frame();
  EXPECT_TRUE(input_->PointerPressed());
  EXPECT_TRUE(input_->PointerHeld());
  EXPECT_FALSE(input_->PointerReleased());
  EXPECT_EQ(input_->PointerPosition(), (Vec2{10, 20}));
  ASSERT_EQ(input_->TouchCount(), 1);  // the mouse acts as one finger
  EXPECT_EQ(input_->GetTouch(0).id, Input::kMouseId);
  EXPECT_EQ(input_->GetTouch(0).phase, TouchPhase::Began);

  // The delta is measured from the previous frame's position: from (10, 20) to (15, 20) gives (5,
  // 0).
  input_->InjectPointerMove({15, 20});
  Frame();
  EXPECT_FALSE(input_->PointerPressed());
  EXPECT_TRUE(input_->PointerHeld());
  EXPECT_EQ(input_->PointerPosition(), (Vec2{15, 20}));
  EXPECT_EQ(input_->GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input_->GetTouch(0).delta, (Vec2{5, 0}));

  Frame();
  EXPECT_EQ(input_->GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_GT(input_->PointerHoldTime(), 0.f);

  // The release has a position of its own, different from the last move at (15, 20), so the final
  // check shows that it comes from the up event.
  input_->InjectPointerUp({16, 21});
  Frame();
  EXPECT_TRUE(input_->PointerReleased());
  EXPECT_FALSE(input_->PointerHeld());
  EXPECT_EQ(input_->GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_FALSE(input_->PointerReleased());
  EXPECT_EQ(input_->TouchCount(), 0);
  EXPECT_EQ(input_->PointerPosition(), (Vec2{16, 21}));  // kept after release
}

TEST_F(InputTest, TapWithinOneFrameIsBothPressAndRelease) {
  input_->InjectTap({50, 60});
  Frame();
  EXPECT_TRUE(input_->PointerPressed());
  EXPECT_TRUE(input_->PointerReleased());
  // Held describes the state at the end of the frame, while pressed and released report what
  // happened during it.
  EXPECT_FALSE(input_->PointerHeld());
}

TEST_F(InputTest, InterfaceClaimLastsFromPressToRelease) {
  input_->InjectPointerDown({1, 1});
  Frame();
  input_->ConsumePointer();  // as the toolkit does in its PreFrame
  EXPECT_TRUE(input_->PointerConsumed());
  Frame();
  EXPECT_TRUE(input_->PointerConsumed());  // still held: still the interface's
  input_->InjectPointerUp({1, 1});
  Frame();
  EXPECT_TRUE(input_->PointerConsumed());  // the release belongs to it too
  // The claim has to end with the release, or game code would get no later press.
  input_->InjectPointerDown({2, 2});
  Frame();
  EXPECT_FALSE(input_->PointerConsumed());  // a new press starts unclaimed
}

TEST_F(InputTest, SecondFingerDoesNotMoveThePointerAndHoverDoes) {
  input_->InjectPointerMove({5, 5});  // hovering mouse
  Frame();
  EXPECT_EQ(input_->PointerPosition(), (Vec2{5, 5}));
  EXPECT_FALSE(input_->PointerHeld());
  EXPECT_EQ(input_->TouchCount(), 0);

  // The first finger down, id 7, leads the pointer; finger 8 only adds a touch.
  input_->InjectPointerDown({100, 100}, 7);
  input_->InjectPointerDown({200, 200}, 8);
  Frame();
  EXPECT_EQ(input_->TouchCount(), 2);
  EXPECT_EQ(input_->PointerPosition(), (Vec2{100, 100}));
  input_->InjectPointerMove({210, 200}, 8);
  input_->InjectPointerUp({210, 200}, 8);
  Frame();
  EXPECT_TRUE(input_->PointerHeld());  // finger 7 still drives the pointer
  EXPECT_FALSE(input_->PointerReleased());
  EXPECT_EQ(input_->PointerPosition(), (Vec2{100, 100}));
  input_->InjectPointerUp({101, 100}, 7);
  Frame();
  EXPECT_TRUE(input_->PointerReleased());
}

TEST_F(InputTest, KeysPressHoldAndReleaseAndFocusLossReleasesAll) {
  input_->InjectKeyDown(Key::Space);
  input_->InjectKeyDown(Key::Space);  // a repeat adds nothing
  Frame();
  EXPECT_TRUE(input_->KeyPressed(Key::Space));
  EXPECT_TRUE(input_->KeyHeld(Key::Space));
  EXPECT_FALSE(input_->KeyPressed(Key::A));
  Frame();
  EXPECT_FALSE(input_->KeyPressed(Key::Space));
  EXPECT_TRUE(input_->KeyHeld(Key::Space));
  input_->InjectKeyUp(Key::Space);
  input_->InjectKeyUp(Key::A);  // never pressed: ignored
  Frame();
  EXPECT_TRUE(input_->KeyReleased(Key::Space));
  EXPECT_FALSE(input_->KeyHeld(Key::Space));
  EXPECT_FALSE(input_->KeyReleased(Key::A));

  // A key and the pointer are both down, so ReleaseAll() must cover both kinds. Like ordinary
  // releases, these are read after the next Frame().
  input_->InjectKeyDown(Key::Q);
  input_->InjectPointerDown({3, 3});
  Frame();
  input_->ReleaseAll();
  Frame();
  EXPECT_TRUE(input_->KeyReleased(Key::Q));
  EXPECT_TRUE(input_->PointerReleased());
  EXPECT_FALSE(input_->KeyHeld(Key::Q));
  EXPECT_FALSE(input_->PointerHeld());
}

TEST_F(InputTest, CanvasMappingConvertsThePointer) {
  input_->InjectPointerDown({640, 360});
  Frame();
  EXPECT_EQ(input_->PointerCanvasPosition(), (Vec2{640, 360}));  // no canvas yet
  // No Frame() follows, so the mapping must apply when the position is read: 640 * 1.5 = 960 and
  // 360 * 1.5 = 540.
  input_->SetCanvasMapping([](Vec2 p) { return p * 1.5f; });
  EXPECT_EQ(input_->PointerCanvasPosition(), (Vec2{960, 540}));
}

}  // namespace
}  // namespace engine
