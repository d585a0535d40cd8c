// The shipped maps as a player meets them: each catalog map has its own
// template with a play area around the start, at least three holders on the
// ground, map props whose templates and start markers pair up, a backdrop of
// two parallax layers, and earth drawn from the play area's floor up to the
// surface across the whole play area (no map is a slab in the sky).
#include <set>
#include <string>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteRenderer.h"
#include "game/props/Map.h"
#include "game/props/PlayArea.h"
#include "game/props/Prop.h"
#include "game/props/PropHolder.h"
#include "game/ragdoll/Ground.h"
#include "tests/game/props/PropsFixture.h"

namespace props_test {
namespace {

// Where the figure and the vehicles start (world).
constexpr float kStartX = -8, kStartY = -1.45f;

bool GroundAt(engine::PhysicsWorld& physics, engine::Vec3 p, float radius) {
  for (engine::Collider* c : physics.OverlapSphere(p, radius, engine::layers::kAll, false))
    if (!c->AttachedRigidbody() && c->gameObject().GetComponent<Ground>()) return true;
  return false;
}

// A picture of the map's own plane (sorting layer "Map") covers the point.
bool EarthAt(engine::GameObject& root, engine::Vec3 p) {
  for (engine::SpriteRenderer* r : root.GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (r->sortingLayer.name != "Map" || r->gameObject().Layer() >= 30) continue;
    engine::Vec2 size = r->size;
    if (size.x <= 0) {
      const engine::Json shape = r->Shape();
      if (!shape.is_object() || !shape.contains("size")) continue;
      size = {shape["size"][0].get<float>(), shape["size"][1].get<float>()};
    }
    const engine::Vec3 s = r->transform().LossyScale(), at = r->transform().Position();
    if (std::abs(p.x - at.x) <= size.x * s.x / 2 && std::abs(p.y - at.y) <= size.y * s.y / 2) return true;
  }
  return false;
}

class MapContentTest : public PropsWorld {};

TEST_F(MapContentTest, EveryCatalogMapIsAWholePlaceToCrashIn) {
  auto catalog = engine::resources::LoadJson("Data/Map");
  ASSERT_TRUE(catalog && catalog->is_array());
  std::set<int> ids;
  for (const engine::Json& record : *catalog) {
    const std::string name = record.at("LevelName").get<std::string>();
    SCOPED_TRACE(name);
    engine::GameObject* tmpl = engine::templates::Load(World(), "Level/" + name);
    ASSERT_NE(tmpl, nullptr);
    engine::GameObject* root = World().Instantiate(*tmpl);
    Map* map = root->GetComponent<Map>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->ID, record.at("ID").get<int>());
    ids.insert(map->ID);
    Frames(1);

    PlayArea* area = PlayArea::Of(*root);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->Contains({kStartX, kStartY + 1, 0})) << "the start lies in the play area";

    // Holders stand on the ground, inside the play area.
    const std::vector<PropHolder*> holders = map->PropPlace();
    EXPECT_GE(holders.size(), 3u);
    for (PropHolder* h : holders) {
      const engine::Vec3 p = h->transform().Position();
      EXPECT_TRUE(area->Contains(p));
      EXPECT_TRUE(GroundAt(*physics, p + engine::Vec3{0, -0.1f, 0}, 0.05f)) << h->gameObject().Name();
      EXPECT_FALSE(GroundAt(*physics, p + engine::Vec3{0, 0.6f, 0}, 0.05f)) << h->gameObject().Name();
    }
    EXPECT_EQ(map->ListProp_.size(), map->ListTranForm_.size());
    EXPECT_EQ(map->AllProp_.size(), map->ListProp_.size()) << "the map's children are the props it resets";
    for (Prop* p : map->ListProp_) EXPECT_NE(p, nullptr);
    EXPECT_GT(map->CameraPropOrthoSize_, 0);
    EXPECT_GT(map->ZoonBornQuadBG_.x, 0);
    EXPECT_NE(map->PosiCenterToCreateBG_, nullptr);

    int near = 0, far = 0;
    for (auto* r : root->GetComponentsInChildren<engine::Drawable>(true)) {
      near += r->gameObject().Layer() == 30;
      far += r->gameObject().Layer() == 31;
    }
    EXPECT_GE(near, 3) << "a near parallax layer";
    EXPECT_GE(far, 3) << "a far parallax layer and the sky";

    // Earth drawn at the play area's floor, all the way across and past both ends.
    const engine::Vec2 lo = area->WorldMin(), hi = area->WorldMax();
    int holes = 0;
    for (float x = lo.x - 2; x <= hi.x + 2; x += 0.5f) holes += !EarthAt(*root, {x, lo.y + 0.3f, 0});
    EXPECT_EQ(holes, 0) << "the earth must reach down to the floor everywhere the camera can look";
    World().Destroy(root);
    Frames(1);
  }
  EXPECT_EQ(ids.size(), catalog->size()) << "one template per map, IDs distinct";
}

}  // namespace
}  // namespace props_test
