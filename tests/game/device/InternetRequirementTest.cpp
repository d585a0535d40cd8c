// The offline overlay, and the shipped scenes carrying the clock, the
// connectivity checker and the overlay: one of each survives the change from
// the loading scene to the game scene, and focus checks skip the first scene.
#include "engine/core/SceneManager.h"
#include "game/device/InternetRequirement.h"
#include "game/run/SimulateRun.h"
#include "tests/game/timeservice/ClockFixture.h"

namespace clock_test {
namespace {

using Qeru::ConnectInternetManager;
using services::Reachability;

// Sets the fake device's `reachability`, plays frames or seconds of game time and then reads what
// the overlay and the connectivity checker made of it. The first test wires an overlay by hand
// from a block and a spinner below it. The second loads scene 0 and then "Scenes/Game", holding on
// to the first scene's clock and checker to compare them with what is there after the change. The
// order counts: the clock must have started and a first check must be done before the number of
// checks is taken as a baseline.
TEST_F(ClockTest, TheOverlayShowsWhileNoNetworkIsReachableAndSpins) {
  engine::GameObject* block = World().CreateObject("Block");
  engine::GameObject* spinner = World().CreateObject("Spinner", block);
  auto* req = World().CreateObject("InternetRequirement")->AddComponent<InternetRequirement>();
  req->blockObj = block;
  req->loadingObj = spinner;
  device->reachability = Reachability::NotReachable;
  Frame();
  EXPECT_TRUE(req->disconnected);
  EXPECT_TRUE(block->ActiveSelf());
  const float before = spinner->transform().LocalEulerAngles().z;
  Frames(15);  // 0.25 s: -45 degrees
  float turned = spinner->transform().LocalEulerAngles().z - before;
  // The angle may be reported within 0..360: a turn of -45 from 0 then reads 315, and 315 - 360 =
  // -45.
  if (turned > 180) turned -= 360;
  EXPECT_NEAR(turned, -45, 0.5);

  // Back online: hidden at the next check, two seconds of game time later.
  device->reachability = Reachability::ViaCarrierDataNetwork;
  // With the 0.25 s already played this makes about 1.75 s since the first check, still short of
  // two; the 0.6 s below brings it to 2.35 s.
  Seconds(1.5);
  EXPECT_TRUE(block->ActiveSelf());
  Seconds(0.6);
  EXPECT_FALSE(req->disconnected);
  EXPECT_FALSE(block->ActiveSelf());
  const float still = spinner->transform().LocalEulerAngles().z;
  Frames(30);
  EXPECT_EQ(spinner->transform().LocalEulerAngles().z, still) << "no spin while hidden";

  // Paused game time: no new check, but a shown spinner keeps turning.
  device->reachability = Reachability::NotReachable;
  Seconds(2.1);
  ASSERT_TRUE(block->ActiveSelf());
  World().time().SetTimeScale(0);
  device->reachability = Reachability::ViaLocalAreaNetwork;
  const float paused = spinner->transform().LocalEulerAngles().z;
  // At -180 degrees a second, three seconds make one and a half turns, so the angle must differ.
  // Two seconds would be a full turn and could end on the starting angle.
  Seconds(3);
  EXPECT_TRUE(block->ActiveSelf());
  EXPECT_NE(spinner->transform().LocalEulerAngles().z, paused);
  // The device is reachable again, so a check that ignored the pause would clear `disconnected`
  // here.
  req->Check();  // does nothing
  EXPECT_TRUE(req->disconnected);
}

TEST_F(ClockTest, TheShippedScenesCarryOneClockOneCheckerAndTheOverlay) {
  InstallSimulationSystems(App());
  auto* scenes = World().AddSystem(std::make_unique<engine::SceneManager>(World()));
  ASSERT_GE(scenes->SceneCount(), 2);
  int game = -1;
  for (int i = 0; i < scenes->SceneCount(); ++i)
    if (scenes->ScenePath(i) == "Scenes/Game") game = i;
  // Rejects both -1 (not found) and 0, since index 0 is loaded first as the loading scene.
  ASSERT_GT(game, 0);
  SetZone("+07:00");
  ASSERT_TRUE(scenes->LoadSceneNow(0));
  MyTime* clockOfLoading = MyTime::instance;
  ConnectInternetManager* checker = ConnectInternetManager::instance;
  ASSERT_NE(clockOfLoading, nullptr);
  ASSERT_NE(checker, nullptr);
  EXPECT_TRUE(clockOfLoading->isAllowGetTimeOnline) << "the shipped setting";
  ASSERT_TRUE(StillUntil([&] { return clockOfLoading->isDoneStart; }));
  EXPECT_TRUE(clockOfLoading->isCheckedTimeOnline);
  EXPECT_EQ(clockOfLoading->GetCurrentTimeStr(), "07/03/2026 18:05:09");
  // The first check has to be over before the count is stored, or it could land later and pass for
  // a focus check.
  ASSERT_TRUE(Until([&] { return checker->ChecksDone() > 0; }, 1.f / 60.f));

  // Focus comes back in the first scene: no check.
  const int checks = checker->ChecksDone();
  World().SetApplicationPaused(true);
  World().SetApplicationPaused(false);
  Frame();
  EXPECT_EQ(checker->ChecksDone(), checks);

  ASSERT_TRUE(scenes->LoadSceneNow(game));
  Frame();
  EXPECT_EQ(MyTime::instance, clockOfLoading) << "the game scene's clock gave way";
  EXPECT_EQ(ConnectInternetManager::instance, checker);
  // `instance` alone could be right while a second clock still lives in the world; the count rules
  // that out.
  EXPECT_EQ(World().FindObjectsOfType<MyTime>().size(), 1u);
  EXPECT_EQ(World().FindObjectsOfType<ConnectInternetManager>().size(), 1u);
  EXPECT_TRUE(clockOfLoading->isFirstLoginNewDay) << "decided once, in the loading scene";

  World().SetApplicationPaused(true);
  World().SetApplicationPaused(false);
  Frame();
  // `checks` dates from the first scene, so exactly one more also shows that the scene change
  // added no check of its own.
  EXPECT_EQ(checker->ChecksDone(), checks + 1) << "focus in the game scene checks";

  auto* req = World().FindObjectOfType<InternetRequirement>();
  ASSERT_NE(req, nullptr);
  ASSERT_NE(req->blockObj.Get(), nullptr);
  ASSERT_NE(req->loadingObj.Get(), nullptr);
  EXPECT_EQ(req->blockObj->Name(), "NoInternet");
  device->reachability = Reachability::NotReachable;
  Seconds(2.1);
  EXPECT_TRUE(req->blockObj->ActiveInHierarchy());
  device->reachability = Reachability::ViaLocalAreaNetwork;
  Seconds(2.1);
  EXPECT_FALSE(req->blockObj->ActiveInHierarchy());
}

}  // namespace
}  // namespace clock_test
