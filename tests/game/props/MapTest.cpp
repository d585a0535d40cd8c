// Maps, prop holders and spawners on a small fixture map: resets re-make the
// map's own props and the placed ones exactly once, holders without a
// template stay empty, spawners drop what they should and stop at a reset,
// bad values are survived, and a tap on a holder reaches the run controller.
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "game/props/Map.h"
#include "game/props/Prop.h"
#include "game/props/PropHolder.h"
#include "game/props/Spawner.h"
#include "tests/game/props/PropsFixture.h"

namespace props_test {
namespace {

const char* kCrate = R"({"name": "Crate", "components": [{"type": "Prop"}, {"type": "BoxCollider"}]})";

// A map away from the origin with one prop of its own (and its start
// marker), two holders and a spawner of rocks.
const char* kMap = R"({
  "name": "Fixture", "position": [10, -2, 0],
  "components": [{"type": "Map", "ID": 99, "_ListTranForm": ["Spot"]}],
  "children": [
    {"name": "Spot", "position": [3, 1, 0], "rotation": 30},
    {"name": "Crate", "position": [3, 1, 0], "rotation": 30, "components": [{"type": "Prop"}]},
    {"name": "HolderA", "position": [6, 0, 0], "components": [{"type": "PropHolder"}]},
    {"name": "HolderB", "position": [8, 0, 0], "components": [{"type": "PropHolder"}]},
    {"name": "Rocks", "position": [0, 20, 0],
     "components": [{"type": "Spawner", "_amount": 3, "_zone": [4, 2], "_SpawnObjects": ["Rocks/Rock"],
                     "_minDelay": 0.5, "_maxDelay": 0.5, "_minStartSpeed": 2, "_maxStartSpeed": 2}],
     "children": [{"name": "Rock", "active": false,
                   "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "RigidBody"}]}]}
  ]
})";

class MapTest : public PropsWorld {
 protected:
  void SetUp() override {
    PropsWorld::SetUp();
    crate = Template(kCrate)->GetComponent<Prop>();
    engine::GameObject* tmpl = Template(kMap);
    tmpl->GetComponent<Map>()->ListProp_ = {crate};
    map = World().Instantiate(*tmpl)->GetComponent<Map>();
    root = &map->gameObject();
    holders = map->PropPlace();
    spawner = root->Find("Rocks")->GetComponent<Spawner>();
  }
  int Rocks() { return Count("Rock", root->Find("Rocks")) - 1; }  // less the hidden original

  Prop* crate = nullptr;
  Map* map = nullptr;
  engine::GameObject* root = nullptr;
  std::vector<PropHolder*> holders;
  Spawner* spawner = nullptr;
};

TEST_F(MapTest, ResetsLeaveOneCopyOfEachPropInItsPlace) {
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(map->PropPlace().size(), 2u) << "asking again does not grow the list";
  ASSERT_EQ(map->AllProp_.size(), 1u) << "the map's own prop is collected when it is made";

  holders[0]->GetProp(crate);  // the player's choice on holder A; B stays empty
  for (int reset = 0; reset < 2; ++reset) {
    for (PropHolder* h : holders) h->Reset(false);
    map->MapReset();
    Frames(1);
  }
  // One map prop at its marker and one placed crate on holder A, nothing on B.
  ASSERT_EQ(Count("Crate", root), 2);
  ASSERT_EQ(map->AllProp_.size(), 1u);
  const engine::Transform& own = map->AllProp_[0]->transform();
  EXPECT_NEAR(own.Position().x, 13, 1e-4) << "the marker's place within the map, wherever the map stands";
  EXPECT_NEAR(own.Position().y, -1, 1e-4);
  EXPECT_NEAR(own.EulerAngles().z, 30, 1e-3);
  engine::GameObject* placed = holders[0]->PropCurrent_.Get();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Parent(), root);
  EXPECT_NEAR(placed->transform().Position().x, 16, 1e-4) << "at the holder, upright";
  EXPECT_NEAR(placed->transform().EulerAngles().z, 0, 1e-3);
  EXPECT_EQ(holders[1]->PropCurrent_.Get(), nullptr) << "a holder with no template stays empty";

  holders[0]->Reset(true);
  Frames(1);
  EXPECT_EQ(Count("Crate", root), 1) << "Reset(true) only clears";
}

TEST_F(MapTest, BadPropListsAndHolderChoicesAreSurvived) {
  engine::LogCapture log;
  holders[1]->GetProp(nullptr);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "no prop template"));
  EXPECT_EQ(holders[1]->PropCurrent_.Get(), nullptr);

  engine::GameObject* tmpl = Template(kMap);
  tmpl->GetComponent<Map>()->ListProp_ = {crate, crate, nullptr};  // three templates, one marker
  Map* bad = World().Instantiate(*tmpl)->GetComponent<Map>();
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "3 prop templates but 1 start transforms"));
  bad->MapReset();
  bad->MapReset();
  Frames(1);
  EXPECT_EQ(Count("Crate", &bad->gameObject()), 1) << "only the pairs that exist are re-made";
}

TEST_F(MapTest, SpawnersDropTheirAmountAndAResetStopsTheDrop) {
  map->Spawner();
  EXPECT_EQ(Rocks(), 1) << "the first drop comes at once";
  Frames(2);
  engine::GameObject* first = nullptr;
  for (auto& c : root->Find("Rocks")->Children())
    if (c->ActiveSelf()) first = c.get();
  ASSERT_NE(first, nullptr);
  const engine::Vec3 p = first->transform().Position();
  EXPECT_LE(std::abs(p.x - 10), 2.f) << "inside the zone around the spawner";
  EXPECT_LE(std::abs(p.y - 18), 1.1f);
  EXPECT_LT(first->GetComponent<engine::RigidBody>()->Velocity().y, -1.5f) << "thrown down";

  map->MapReset();  // during the drop
  EXPECT_FALSE(spawner->Dropping());
  Frames(120);
  EXPECT_EQ(Rocks(), 1) << "a reset stops the drop; what fell stays";

  map->Spawner();  // the next launch starts again from the first drop
  Frames(120);
  EXPECT_EQ(Rocks(), 4);
  EXPECT_FALSE(spawner->Dropping());
}

TEST_F(MapTest, SpawnerValuesThatMakeNoSenseAreFixedWithAWarning) {
  struct Case {
    int amount;
    float minDelay, maxDelay;
    const char* warning;  // nullptr: none
    int drops;
  };
  const Case cases[] = {
      {0, 0, 1, nullptr, 0},
      {-3, 0, 1, "a negative amount", 0},
      {2, -1, -0.5f, "delays below 0", 2},
      {2, 1, 0.2f, "longest delay is raised", 2},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    spawner->ResetSpawn();
    for (auto& r : spawner->ListSpawn_)
      if (r) World().Destroy(r.Get());
    spawner->ListSpawn_.clear();
    auto* fresh = World().Instantiate(spawner->gameObject())->GetComponent<Spawner>();
    fresh->_amount = c.amount;
    fresh->_minDelay = c.minDelay;
    fresh->_maxDelay = c.maxDelay;
    fresh->Spawn();
    Frames(200);
    EXPECT_EQ(static_cast<int>(fresh->ListSpawn_.size()), c.drops) << c.amount << " " << c.minDelay;
    if (c.warning)
      EXPECT_TRUE(log.Has(engine::LogLevel::Warning, c.warning)) << c.warning;
    else
      EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    World().Destroy(&fresh->gameObject());
  }
  engine::LogCapture log;
  spawner->SpawnObjects_.clear();
  auto* empty = World().Instantiate(spawner->gameObject())->GetComponent<Spawner>();
  empty->Spawn();
  Frames(5);
  EXPECT_TRUE(empty->ListSpawn_.empty());
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "no templates"));
}

TEST_F(MapTest, ATapOnAHolderReachesTheRunController) {
  auto* input = World().AddSystem(std::make_unique<engine::Input>());
  auto* cam = World().CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({16, -2, -10});  // holder A in the middle of the view
  cam->AddComponent<engine::Camera>()->orthographicSize = 5;
  Frames(1);
  const engine::Vec3 centre = cam->GetComponent<engine::Camera>()->WorldToScreenPoint({16, -2, 0});
  engine::LogCapture log;
  input->InjectTap({centre.x, centre.y});
  Frames(2);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "prop holder HolderA tapped"));
  EXPECT_FALSE(log.Has(engine::LogLevel::Info, "HolderB"));

  log.Clear();
  input->InjectPointerDown({centre.x, centre.y});
  Frames(1);
  input->InjectPointerUp({centre.x + 400, centre.y});  // released elsewhere: no click
  Frames(2);
  EXPECT_FALSE(log.Has(engine::LogLevel::Info, "tapped"));
}

}  // namespace
}  // namespace props_test
