// The shipped hit effects and test surfaces: they load cleanly and react
// through real physics contacts.
#include "RagdollFixture.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/SlowOnHit.h"
#include "game/ragdoll/SoundHit.h"
#include "tests/game/run/RunFixture.h"

namespace {

using GameSceneEffects = run_test::RunScene;

TEST_F(GameSceneEffects, AllFourEffectsExistAndHitsShowBlood) {
  engine::LogCapture log;
  OpenRun();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  for (const char* name : {"Blood", "dust", "wheeldust", "Crash"}) {
    ParticleElement* e = ParticlesManager::Get(name);
    ASSERT_NE(e, nullptr) << name;
    auto* ps = e->gameObject().GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr) << name;
    EXPECT_FALSE(ps->IsPlaying()) << name;
  }
  // A 20 m/s hit on a body part hands blood about 0.006 (blood factor 1):
  // it must still show a few drops.
  ParticleElement* blood = ParticlesManager::Get("Blood");
  blood->Emit({0, 0, 0}, 0.006f);
  EXPECT_GE(blood->Count(), 5);
  // A landing hands dust about 0.25: a few puffs that live a visible while.
  ParticleElement* dust = ParticlesManager::Get("dust");
  dust->Emit({0, 0, 0}, 0.25f);
  EXPECT_GE(dust->Count(), 2);
  EXPECT_GE(dust->LifeTime(), 0.3f);
}

using TestSurfaces = ragdoll_test::RagdollWorld;

TEST_F(TestSurfaces, MapLoadsWithItsReactionsAndSlowsOnContact) {
  engine::LogCapture log;
  engine::GameObject* tpl = engine::templates::Load(World(), "Level/TestSurfaces");
  ASSERT_NE(tpl, nullptr);
  engine::GameObject* map = World().Instantiate(*tpl, nullptr, {0, 0, 0}, engine::Quat{});
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);

  bool speedUp = false;
  for (Ground* g : map->GetComponentsInChildren<Ground>(true)) speedUp |= g->UseSpeedUp_ && g->frame > 0;
  EXPECT_TRUE(speedUp);
  auto sounds = map->GetComponentsInChildren<SoundHit>(true);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->AudioClip_.size(), 3u);
  auto slows = map->GetComponentsInChildren<SlowOnHit>(true);
  ASSERT_EQ(slows.size(), 1u);

  // A ball dropped onto the slow block.
  engine::Vec3 top = slows[0]->transform().Position() + engine::Vec3{0, 1.3f, 0};
  Throw(top, {0, -3, 0});
  ASSERT_TRUE(FramesUntil(120, [&] { return World().time().TimeScale() < 0.5f; }));
  EXPECT_FLOAT_EQ(World().time().TimeScale(), 0.01f);
}

}  // namespace
