#pragma once
// Holds the figure in a named pose before the launch. A pose sets the local
// rotation (and optionally the local position) of body parts; parts it does not
// name keep the template's rest pose. Poses come from the pose library, a
// content path: a folder ("Poses", every file in content/Poses) or one file:
//   { "<name>": { "base": "<other pose>", "parts": { "armLU": 30,
//                 "spine1": {"angle": 5, "position": [0, -0.2]} } } }
// "base" poses are applied first (at most 8 deep), so poses differ only in
// what they change. An angle is degrees counter-clockwise from the part's
// rest rotation in the template, which is also the angle its hinge reads.
// A position is the part's local position.
//
// Disabled at the launch; while disabled it changes nothing. Main thread only.
//
// Scene fields (content keys): "library" (content path of the pose library).
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

class PosePlayer : public engine::Component {
 public:
  std::string library = "Poses";

  static void Describe(engine::FieldTable<PosePlayer>& t);

  void Awake() override;

  // Applies pose `name` at once (and keeps it as the current pose). An unknown
  // name logs an error and leaves the figure as it is; false then.
  bool Play(const std::string& name);
  const std::string& Current() const { return current_; }
  // The pose library has a pose of this name.
  bool Has(const std::string& name) const;

 private:
  struct PartPose {
    float angle = 0;
    bool hasPosition = false;
    engine::Vec3 position;
  };
  void CaptureRest();
  bool Collect(const std::string& name, std::map<std::string, PartPose>& out, int depth) const;

  std::map<std::string, engine::Vec3> restPosition_;  // template local positions, by part name
  std::map<std::string, engine::Quat> restRotation_;
  std::string current_;
  bool captured_ = false;
};
