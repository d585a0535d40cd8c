#pragma once
// Object trees from content JSON. A node is
//   { "name": "Arm", "template": "Props/Bomb", "active": true, "layer": 8,
//     "tag": "Ground", "position": [x, y, z], "rotation": degrees or [x, y, z],
//     "scale": s or [x, y, z],
//     "components": [ { "type": "HingeJoint", "enabled": true, <fields> } ],
//     "children": [ <nodes> ] }
// "template" copies a template first; listed components then set fields on
// the copy's component of that type (or add one), and a child node
// {"override": "Body/Arm", ...} changes that object of the copy instead of
// adding a child (variants of a template). References name objects by
// path inside the same file ("Body/Arm"), or a template: {"template": "X"}.
// A bad node, an unknown component or field, or a value of the wrong type is
// one error line naming the file and the path inside it; the rest loads.
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/World.h"

namespace engine {

namespace templates {

// The template at content path `path` ("Props/Bomb" is content/Props/Bomb.json),
// loaded once per world; null (with an error line) when missing or broken.
GameObject* Load(World& world, const std::string& path);
// Builds a template from JSON already in memory (tests, tools).
GameObject* LoadFromJson(World& world, const Json& node, const std::string& origin);
// Builds live objects from a node under `parent` and wakes them.
GameObject* Build(World& world, const Json& node, GameObject* parent, const std::string& origin);
// Builds a whole scene document {"objects": [nodes]} as live roots; returns
// the number of error lines it wrote.
int BuildScene(World& world, const Json& scene, const std::string& origin);

// Applies one component's JSON fields (everything but "type"/"enabled").
bool ApplyFields(Component& component, const Json& fields, LoadContext& ctx, const std::string& where);

}  // namespace templates

}  // namespace engine
