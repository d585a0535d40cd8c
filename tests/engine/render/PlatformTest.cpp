// The platform layer inside a headless application: frames are drawn, SDL
// events reach input and the application's pause, quit ends the loop, and
// --screenshot is written on exit.
#include "engine/render/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderFixture.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Input.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace engine::testing;

// Counts presses as game code would see them, and pauses.
class PressCounter : public Component {
 public:
  int presses = 0, pauses = 0, resumes = 0;
  void Update() override {
    // Current() may be null when no input system exists. The count goes up on the frame of the
    // press, not while the button stays down.
    if (Input::Current() && Input::Current()->PointerPressed()) ++presses;
  }
  // The conditional picks the counter itself, not a copy of it, so the increment lands in the
  // chosen field.
  void OnApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
};

// Content roots, data directory and prefs are shared by the whole process, so the fixture saves
// the first two before a test and puts them back after it. Otherwise later tests in the same
// program would run with this one's folders.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = paths::ContentRoots();
    savedData_ = paths::DataDir();
    dir_ = fs::path(savedData_) /
           ("platform-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left behind. The folder is named after the test, so
    // tests do not share files.
    fs::remove_all(dir_);
  }
  void TearDown() override {
    InstallPrefs(nullptr);
    paths::SetDataDir(savedData_);
    paths::SetContentRoots(savedRoots_);
    std::error_code ec;
    // The form with an error code does not throw, so a folder that cannot be removed does not fail
    // the test.
    fs::remove_all(dir_, ec);
  }
  // Sets no frame limit; a test that calls Run() must set frames or queue a quit event, or the
  // loop will not end.
  AppOptions Options() {
    AppOptions o;
    o.headless = true;
    o.width = 160;
    o.height = 90;
    o.dataDir = (dir_ / "data").string();
    return o;
  }
  static void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
    // SDL copies the event into its queue, so the local variable may go out of scope. It waits
    // there until the application next handles events.
    SDL_PushEvent(&e);
  }
  std::vector<std::string> savedRoots_;
  std::string savedData_;
  fs::path dir_;
};

TEST_F(PlatformTest, HeadlessRunDrawsFeedsInputAndWritesTheScreenshot) {
  AppOptions o = Options();
  o.frames = 3;
  // The "out" folder does not exist yet, so writing the screenshot has to create it.
  o.screenshot = (dir_ / "out" / "last.png").string();
  App app(o);
  ASSERT_TRUE(InstallPlatform(app));
  Renderer* r = PlatformRenderer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Width(), 160);
  EXPECT_EQ(r->Height(), 90);
  EXPECT_EQ(r->BackendName(), "software");

  World& w = app.world();
  GameObject* cam = w.CreateObject("Camera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 8;
  GameObject* sq = w.CreateObject("Square");
  sq->AddComponent<SpriteRenderer>()->SetShape(RectShape(4, 4, "#ff0000"));
  auto* counter = sq->AddComponent<PressCounter>();

  // Queued before Run() so that the loop finds it. No button-up follows, so the button stays down,
  // and one press in three frames shows that holding is not counted again.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 30;
  click.button.y = 40;
  SDL_PushEvent(&click);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(w.time().FrameCount(), 3);
  EXPECT_EQ(counter->presses, 1);
  EXPECT_EQ(Input::Current()->PointerPosition(), (Vec2{30, 40}));

  std::string error;
  auto shot = image::DecodeFile(o.screenshot, &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->width, 160);
  // At 90 / 16 = 5.625 pixels a unit the square is 22.5 pixels wide around (80, 45), so (5, 5) is
  // well outside it.
  EXPECT_TRUE(Near(shot->At(80, 45), kRed)) << Str(shot->At(80, 45));
  EXPECT_TRUE(Near(shot->At(5, 5), (Color32{48, 77, 120, 255})))
      << Str(shot->At(5, 5));  // the camera's background
}

TEST_F(PlatformTest, WindowFocusPausesOnceAndQuitEndsTheLoop) {
  App app(Options());
  ASSERT_TRUE(InstallPlatform(app));
  auto* counter = app.world().CreateObject("Probe")->AddComponent<PressCounter>();
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);  // already paused: no second pause
  // Called by hand, this handles the queued events without starting the loop, so the pause can be
  // checked between batches.
  app.beforeFrame();
  EXPECT_TRUE(app.world().ApplicationPaused());
  EXPECT_EQ(counter->pauses, 1);
  // One restore ends the pause, though two events asked for it.
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
  app.beforeFrame();
  EXPECT_FALSE(app.world().ApplicationPaused());
  EXPECT_EQ(counter->resumes, 1);

  Push(SDL_QUIT);
  EXPECT_EQ(app.Run(), 0);  // no frame limit: only the quit event ends it
  EXPECT_TRUE(app.QuitRequested());
}

}  // namespace
}  // namespace engine
