// The play area of every shipped map, and the run ending at once when the
// figure leaves it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/menus/LevelCTL.h"
#include "game/props/PlayArea.h"
#include "game/ragdoll/StickManPart.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using PlayAreas = RunScene;

struct Rect {
  engine::Vec2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  engine::Vec2 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  void Add(engine::Vec2 lo, engine::Vec2 hi) {
    min = {std::min(min.x, lo.x), std::min(min.y, lo.y)};
    max = {std::max(max.x, hi.x), std::max(max.y, hi.y)};
  }
};

std::string Show(engine::Vec2 lo, engine::Vec2 hi) {
  return engine::Cat("(", lo.x, ", ", lo.y, ") .. (", hi.x, ", ", hi.y, ")");
}

// Every map: its play area holds all its colliders with room around them
// (a figure thrown over a wall must fly and fall before the run ends), holds
// the start of the figure and of every vehicle, and is not so large that a
// figure falling off the map falls for long.
TEST_F(PlayAreas, EveryMapHoldsItsCollidersAndTheStartWithRoomToFly) {
  OpenRun();
  constexpr float kSideRoom = 5, kBelowRoom = 5, kAboveRoom = 40;  // at least
  constexpr float kSideMost = 25, kBelowMost = 25;                 // at most
  int maps = 0;
  for (int id = 1; Func::_instance->NodeMap(id); ++id) {
    ASSERT_TRUE(LevelCTL::_instance->PlayMap(id)) << "map " << id;
    Frame();
    Map* map = gp->MapCurrent.Get();
    ASSERT_NE(map, nullptr) << id;
    ++maps;
    PlayArea* area = PlayArea::Of(map->gameObject());
    ASSERT_NE(area, nullptr) << "map " << id << " declares no play area";
    Rect solid;
    for (engine::Collider* c : map->gameObject().GetComponentsInChildren<engine::Collider>()) {
      if (c->IsTrigger()) continue;
      const engine::Bounds b = c->GetBounds();
      solid.Add(b.Min().xy(), b.Max().xy());
    }
    const engine::Vec2 lo = area->WorldMin(), hi = area->WorldMax();
    const std::string where =
        engine::Cat("map ", id, ": area ", Show(lo, hi), ", colliders ", Show(solid.min, solid.max),
                    " (local: map at y ", map->transform().Position().y, ")");
    EXPECT_LE(lo.x, solid.min.x - kSideRoom) << where;
    EXPECT_GE(hi.x, solid.max.x + kSideRoom) << where;
    EXPECT_LE(lo.y, solid.min.y - kBelowRoom) << where;
    EXPECT_GE(hi.y, solid.max.y + kAboveRoom) << where;
    EXPECT_GE(lo.x, solid.min.x - kSideMost) << where;
    EXPECT_LE(hi.x, solid.max.x + kSideMost) << where;
    EXPECT_GE(lo.y, solid.min.y - kBelowMost) << where;

    StickMan* stick = Stick();
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(area->Contains(stick->Part("spine1")->transform().Position())) << where;
    for (Vehicle* t : gp->ListVehicle_)
      EXPECT_TRUE(area->Contains(t->transform().Position())) << where << ", vehicle " << t->ID;
  }
  EXPECT_EQ(maps, 12);
}

// A figure that leaves the area ends the run at once, with the count-down's
// own end (end panel, play root hidden); one inside it, or one not launched,
// does not.
TEST_F(PlayAreas, LeavingTheAreaEndsTheRunAtOnce) {
  OpenRun();
  PlayArea* area = gp->CurrentPlayArea();
  ASSERT_NE(area, nullptr);
  StickManPart* spine = Stick()->Part("spine1");
  const engine::Vec3 outside{area->WorldMax().x + 3, 5, 0};

  // Not launched: the run is not over, whatever the figure's place.
  Stick()->transform().SetPosition(outside);
  Frames(3);
  EXPECT_FALSE(gp->IsComplete_);

  gp->RestartGame();
  Frame();
  gp->ClickForce();
  gp->UnClick();
  Frames(10);
  ASSERT_FALSE(gp->IsComplete_);
  spine = Stick()->Part("spine1");
  spine->_rigi->SetPosition(outside);
  Frame();
  EXPECT_TRUE(gp->IsComplete_);
  EXPECT_TRUE(gp->LeftPlayArea());
  EXPECT_TRUE(gp->PnlEndGame_->ActiveSelf());
  EXPECT_FALSE(gp->ParentInstantiate_->ActiveSelf());
  EXPECT_FALSE(gp->ButtonStart_->ActiveSelf());
  const int score = gp->Score;
  Frames(120);
  EXPECT_EQ(gp->Score, score) << "nothing scores once the run is over";

  // Replay: a fresh run, no longer marked as left.
  gp->ReplayGame();
  Frame();
  EXPECT_FALSE(gp->IsComplete_);
  EXPECT_FALSE(gp->LeftPlayArea());
}

}  // namespace
}  // namespace run_test
