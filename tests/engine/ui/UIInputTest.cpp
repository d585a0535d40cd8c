// Taps, presses and drags routed to interface elements before the world.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIToggle.h"

namespace engine::ui {
namespace {

// A world-side receiver, as game code writes one: a press the interface did
// not claim is cast from the main camera into the physics world.
class WorldTapProbe : public Component {
 public:
  int taps = 0;
  void Update() override {
    Input* in = Input::Current();
    Camera* cam = Camera::Main();
    auto* physics = world().GetSystem<PhysicsWorld>();
    if (!in || !cam || !physics || !in->PointerPressed() || in->PointerConsumed()) return;
    RaycastHit hit;
    if (physics->Raycast(cam->ScreenPointToRay(in->PointerPosition()), hit) && hit.collider &&
        &hit.collider->gameObject() == &gameObject())
      ++taps;
  }
};

// Receives "Buy" messages.
class ShopItem : public Component {
 public:
  int bought = 0;
  void Buy() { ++bought; }
};

}  // namespace
}  // namespace engine::ui

TW_UI_MESSAGE(engine::ui::ShopItem, Buy)

namespace engine::ui {
namespace {

using testing::UIScene;

struct ButtonCounts {
  int press = 0, release = 0, click = 0;
};

UIButton* AddButton(UIScene& s, const char* name, Vec2 at, Vec2 size, ButtonCounts& n,
                    GameObject* parent = nullptr) {
  UISprite* bg = s.AddSprite(name, at, size, Color::White(), parent);
  auto* b = bg->gameObject().AddComponent<UIButton>();
  b->onPress.Connect([&n] { ++n.press; });
  b->onRelease.Connect([&n] { ++n.release; });
  b->onClick.Connect([&n] { ++n.click; });
  return b;
}

TEST(UIInput, TapOnAButtonAboveTheWorldReachesOnlyTheButton) {
  UIScene s;  // with the renderer, so camera and canvas share the frame size
  ASSERT_TRUE(s.renderer);
  s.world->AddSystem(std::make_unique<PhysicsWorld>(*s.world));
  GameObject* cam = s.world->CreateObject("Camera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 5;
  // A wide static collider across the middle of the view, under the button.
  GameObject* ground = s.world->CreateObject("Ground");
  ground->AddComponent<BoxCollider>()->SetSize({30, 2, 1});
  auto* world = ground->AddComponent<WorldTapProbe>();
  ButtonCounts n;
  UIButton* button = AddButton(s, "Play", {0, 0}, {300, 200}, n);
  s.AddSprite("Decoration", {600, 0}, {200, 200}, Color::White());  // drawn, but takes no taps
  s.Frame();

  s.Tap({10, 10});
  s.Frame();
  EXPECT_EQ(n.click, 1);
  EXPECT_EQ(world->taps, 0);
  EXPECT_TRUE(s.input->PointerConsumed());

  s.Tap({600, 0});  // over a plain sprite: the world gets it
  s.Frame();
  EXPECT_EQ(n.click, 1);
  EXPECT_EQ(world->taps, 1);

  button->SetInteractable(false);  // a disabled button lets the tap through
  s.Tap({0, 0});
  s.Frame();
  EXPECT_EQ(n.click, 1);
  EXPECT_EQ(world->taps, 2);

  // A raycast element (a full-screen blocker) keeps the world from taps.
  auto* blocker = s.AddSprite("Blocker", {0, 0}, {1920, 1080}, {0, 0, 0, 0});
  blocker->raycast = true;
  s.Tap({600, 0});
  s.Frame();
  EXPECT_EQ(world->taps, 2);
}

TEST(UIInput, TheTopmostElementWinsAndClipWindowsHideTaps) {
  UIScene s(false);
  ButtonCounts below, above, clipped;
  AddButton(s, "Below", {0, 0}, {400, 400}, below);
  AddButton(s, "Above", {100, 0}, {200, 200}, above);  // drawn later: on top
  GameObject* clip = s.Add("Clip", {-600, 0});
  auto* panel = clip->AddComponent<UIPanel>();
  panel->clipping = true;
  panel->clipSize = {200, 200};
  AddButton(s, "HalfHidden", {0, 0}, {600, 100}, clipped, clip);
  s.Frame();
  s.Tap({150, 0});
  s.Frame();
  s.Tap({-150, 0});
  s.Frame();
  EXPECT_EQ(above.click, 1);
  EXPECT_EQ(below.click, 1);
  s.Tap({-600, 0});  // inside the window
  s.Frame();
  s.Tap({-850, 0});  // on the button, but outside the window
  s.Frame();
  EXPECT_EQ(clipped.click, 1);

  // A button shrunk to nothing (a control that grows in later) covers no
  // point, wherever the tap lands.
  ButtonCounts shrunk;
  UIButton* hidden = AddButton(s, "Shrunk", {600, 300}, {200, 200}, shrunk);
  hidden->transform().SetLocalScale({0, 0, 1});
  s.Frame();
  for (Vec2 at : {Vec2{-150, 0}, Vec2{600, 300}, Vec2{150, 0}}) {
    s.Tap(at);
    s.Frame();
  }
  EXPECT_EQ(shrunk.click, 0);
  EXPECT_EQ(above.click, 2);
  EXPECT_EQ(below.click, 2);
}

TEST(UIInput, PressReleaseAndClick) {
  UIScene s(false);
  ButtonCounts n;
  UIButton* b = AddButton(s, "Start", {0, 0}, {300, 200}, n);
  auto* sprite = b->gameObject().GetComponent<UISprite>();
  s.Frame();

  s.input->InjectPointerDown(UIScene::Pixel({0, 0}));
  s.Frame();
  EXPECT_EQ(n.press, 1);
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(sprite->StateTint(), b->pressedColor) << "pressed tint";
  s.Frames(10);  // holding
  EXPECT_EQ(n.release, 0);
  s.input->InjectPointerUp(UIScene::Pixel({0, 0}));
  s.Frame();
  EXPECT_EQ(n.release, 1);
  EXPECT_EQ(n.click, 1);
  EXPECT_EQ(sprite->StateTint(), Color::White());

  // Released off the button: a release, no click.
  s.input->InjectPointerDown(UIScene::Pixel({0, 0}));
  s.Frame();
  s.input->InjectPointerMove(UIScene::Pixel({500, 0}));
  s.input->InjectPointerUp(UIScene::Pixel({500, 0}));
  s.Frame();
  EXPECT_EQ(n.press, 2);
  EXPECT_EQ(n.release, 2);
  EXPECT_EQ(n.click, 1);
}

// Before any pointer has shown up nothing is under it, not even an element
// over the frame's corner where the pointer position starts; a hovering mouse
// counts from its first move.
TEST(UIInput, NoPointerIsOverTheInterfaceUntilOneShowsUp) {
  UIScene s(false);
  ButtonCounts n;
  AddButton(s, "Everything", {0, 0}, {5000, 5000}, n);
  s.Frames(3);
  EXPECT_FALSE(s.input->PointerSeen());
  EXPECT_FALSE(s.input->PointerOverUI()) << "the start position (0, 0) is no pointer";
  s.input->InjectPointerMove(UIScene::Pixel({0, 0}));
  s.Frame();
  EXPECT_TRUE(s.input->PointerSeen());
  EXPECT_TRUE(s.input->PointerOverUI());
  EXPECT_EQ(n.press, 0);
}

TEST(UIInput, MessageButtonsAndToggles) {
  UIScene s(false);
  auto* item = s.Add("Item", {0, 400})->AddComponent<ShopItem>();
  auto* buy = s.AddSprite("BuyCoins", {0, 0}, {200, 100}, Color::White())
                  ->gameObject()
                  .AddComponent<UIButtonMessage>();
  buy->functionName = "Buy";
  buy->target = &item->gameObject();
  UIToggle* a =
      s.AddSprite("A", {-300, -300}, {100, 100}, Color::White())->gameObject().AddComponent<UIToggle>();
  UIToggle* b =
      s.AddSprite("B", {300, -300}, {100, 100}, Color::White())->gameObject().AddComponent<UIToggle>();
  a->group = b->group = 1;
  int changes = 0;
  b->onChange.Connect([&](bool) { ++changes; });
  s.Frame();

  s.Tap({0, 0});
  s.Frame();
  EXPECT_EQ(item->bought, 1);

  s.Tap({-300, -300});
  s.Frame();
  EXPECT_TRUE(a->Value());
  s.Tap({300, -300});
  s.Frame();
  EXPECT_TRUE(b->Value());
  EXPECT_FALSE(a->Value()) << "one of a group is on";
  s.Tap({300, -300});
  s.Frame();
  EXPECT_TRUE(b->Value()) << "tapping the one that is on keeps it on";
  EXPECT_EQ(changes, 1);
}

// A vertical list of ten 100-high rows in a 400 x 400 window.
struct ListScene {
  UIScene s{false};
  UIScrollView* view;
  GameObject* content;
  ButtonCounts n;
  ListScene() {
    GameObject* v = s.Add("List", {0, 0});
    auto* panel = v->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {400, 400};
    view = v->AddComponent<UIScrollView>();
    content = s.Add("Grid", {-190 + 190, 150}, v);
    auto* grid = content->AddComponent<UIGrid>();
    grid->arrangement = GridArrangement::Vertical;
    grid->cellSize = {380, 100};
    for (int i = 0; i < 10; ++i) AddButton(s, "Row", {0, 0}, {380, 100}, n, content);
    s.Frame();
    view->ResetPosition();
  }
  float ContentTop() { return view->ContentBounds().YMax() - view->Panel()->ClipRegion().YMax(); }
};

TEST(UIInput, DraggingAListScrollsItAndCancelsTheRowsClick) {
  ListScene l;
  UIScene& s = l.s;
  EXPECT_NEAR(l.ContentTop(), 0, 1e-3) << "the list starts at its top";
  // Press on a row, drag up by 300 canvas units in steps, release.
  Vec2 at{0, 0};
  s.input->InjectPointerDown(UIScene::Pixel(at));
  s.Frame();
  EXPECT_EQ(l.n.press, 1);
  for (int i = 0; i < 6; ++i) {
    at.y += 50;
    s.input->InjectPointerMove(UIScene::Pixel(at));
    s.Frame();
  }
  EXPECT_TRUE(l.view->IsDragging());
  EXPECT_EQ(l.n.release, 1) << "the drag took the press over";
  EXPECT_NEAR(l.ContentTop(), 300, 1e-3) << "the content follows the finger";
  s.input->InjectPointerUp(UIScene::Pixel(at));
  s.Frame();
  EXPECT_EQ(l.n.click, 0);
  EXPECT_EQ(l.n.release, 1);
  const float released = l.ContentTop();
  s.Frames(3);
  EXPECT_GT(l.ContentTop(), released + 20) << "it glides on after the release";
  EXPECT_GT(l.view->Velocity().Length(), 0);
  s.input->InjectPointerDown(UIScene::Pixel({0, 0}));  // a finger on a row stops the glide
  s.Frame();
  EXPECT_EQ(l.view->Velocity().Length(), 0);
  s.input->InjectPointerUp(UIScene::Pixel({0, 0}));
  s.Frames(240);
  float top = l.ContentTop();
  s.Frame();
  EXPECT_NEAR(l.ContentTop(), top, 1e-3) << "and comes to rest";
  EXPECT_LE(top, 600 + 1e-3) << "within its edges (1000 of content in a 400 window)";

  // Pulled down past its top, it springs back.
  l.view->ResetPosition();
  l.view->MoveRelative({0, -150});
  s.Frames(120);
  EXPECT_NEAR(l.ContentTop(), 0, 0.5f);
}

TEST(UIInput, CenteringAListOnARowStaysWithinItsEdges) {
  ListScene l;
  UIScene& s = l.s;
  Transform& row5 = *l.content->transform().GetChild(5);
  l.view->CenterOn(row5);
  s.Frames(90);
  EXPECT_FALSE(l.view->IsSpringing());
  Vec2 centre = RelativeAffine(row5.gameObject(), &l.view->gameObject()).Apply({0, 0});
  EXPECT_NEAR(centre.y, l.view->Panel()->ClipRegion().Center().y, 0.5f);
  l.view->CenterOn(*l.content->transform().GetChild(9), true);  // the last row cannot reach the centre
  EXPECT_NEAR(l.ContentTop(), 600, 1e-3);
}

TEST(UIInput, SmallMovesStillClickInsideAList) {
  ListScene l;
  UIScene& s = l.s;
  s.input->InjectPointerDown(UIScene::Pixel({0, 0}));
  s.Frame();
  s.input->InjectPointerMove(UIScene::Pixel({4, 6}));
  s.Frame();
  s.input->InjectPointerUp(UIScene::Pixel({4, 6}));
  s.Frame();
  EXPECT_EQ(l.n.click, 1);
  EXPECT_NEAR(l.ContentTop(), 0, 1e-3);
}

}  // namespace
}  // namespace engine::ui
