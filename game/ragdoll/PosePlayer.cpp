/*
 * Loads pose libraries, resolves a pose with its bases and writes the result onto the body parts.
 * Library parses each path once, Collect merges the chain of bases into one map of values per
 * part, and Play sets every part from its recorded rest transform plus those values. Because Play
 * starts from rest, a new pose does not add to the one before. The rest must therefore be recorded
 * before any pose moves a part, which is why both Awake and Play call CaptureRest.
 */
#include "game/ragdoll/PosePlayer.h"

#include <functional>
#include <optional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ragdoll/StickManPart.h"

namespace {

// This also ends a circle of bases: a pose that names itself recurses to depth 8, fails there, and
// the failure passes up through every level.
constexpr int kMaxBaseDepth = 8;

// Pose libraries by content path, parsed once per process (they are read-only).
const engine::Json* Library(const std::string& path) {
  static std::map<std::string, std::optional<engine::Json>> cache;
  auto it = cache.find(path);
  if (it == cache.end()) {
    std::optional<engine::Json> doc;
    const std::vector<std::string> files = engine::resources::ListFolder(path);
    // A path that lists no files is loaded as a single file instead.
    if (files.empty()) {
      doc = engine::resources::LoadJson(path);
    } else {
      // A folder: every file in it adds its poses; a name given twice keeps the first.
      doc = engine::Json::object();
      for (const std::string& file : files) {
        std::optional<engine::Json> part = engine::resources::LoadJson(file);
        if (!part || !part->is_object()) {
          engine::Log::Error("PosePlayer: pose file '" + file + "' is missing or not an object");
          continue;
        }
        for (auto it = part->begin(); it != part->end(); ++it) {
          if (doc->contains(it.key())) {
            engine::Log::Error("PosePlayer: pose '" + it.key() + "' in '" + file +
                               "' is defined twice; kept the first");
            continue;
          }
          (*doc)[it.key()] = std::move(it.value());
        }
      }
    }
    if (!doc || !doc->is_object()) {
      engine::Log::Error("PosePlayer: pose library '" + path + "' is missing or not an object");
      doc.reset();
    }
    // A failed load is stored too, as an empty optional, so it is neither retried nor logged
    // again. Map entries stay in place when others are added, so the pointers handed out remain
    // valid.
    it = cache.emplace(path, std::move(doc)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Visits a parent before its children. A child without a StickManPart is skipped together with
// everything below it.
void Walk(engine::Transform& t, const std::function<void(engine::Transform&)>& fn) {
  for (int i = 0; i < t.ChildCount(); ++i) {
    engine::Transform* c = t.GetChild(i);
    if (!c->gameObject().GetComponent<StickManPart>()) continue;
    fn(*c);
    Walk(*c, fn);
  }
}

}  // namespace

void PosePlayer::Describe(engine::FieldTable<PosePlayer>& t) { t.Field("library", &PosePlayer::library); }

void PosePlayer::Awake() { CaptureRest(); }

void PosePlayer::CaptureRest() {
  // A second capture would record the current pose as the rest.
  if (captured_) return;
  captured_ = true;
  Walk(transform(), [this](engine::Transform& t) {
    restPosition_[t.gameObject().Name()] = t.LocalPosition();
    restRotation_[t.gameObject().Name()] = t.LocalRotation();
  });
}

bool PosePlayer::Has(const std::string& name) const {
  const engine::Json* lib = Library(library);
  return lib && lib->contains(name);
}

bool PosePlayer::Collect(const std::string& name, std::map<std::string, PartPose>& out, int depth) const {
  const engine::Json* lib = Library(library);
  if (!lib) return false;
  auto it = lib->find(name);
  if (it == lib->end() || !it->is_object()) return false;
  if (auto base = it->find("base"); base != it->end()) {
    // Bases are merged first so that this pose's own values overwrite theirs. One bad base fails
    // the whole pose.
    if (!base->is_string() || depth >= kMaxBaseDepth || !Collect(base->get<std::string>(), out, depth + 1)) {
      engine::Log::Error("PosePlayer: pose '" + name + "' has a bad base");
      return false;
    }
  }
  if (auto parts = it->find("parts"); parts != it->end() && parts->is_object()) {
    for (auto p = parts->begin(); p != parts->end(); ++p) {
      // Starts from what the bases gave, so a part entry changes only what it states: if the base
      // turns armLU to 30 and this pose gives just a position, the angle stays 30.
      PartPose pose = out[p.key()];
      if (p->is_number()) {
        pose.angle = p->get<float>();
      } else if (p->is_object()) {
        if (auto a = p->find("angle"); a != p->end() && a->is_number()) pose.angle = a->get<float>();
        if (auto pos = p->find("position"); pos != p->end() && pos->is_array() && pos->size() >= 2 &&
                                            (*pos)[0].is_number() && (*pos)[1].is_number()) {
          pose.hasPosition = true;
          pose.position = {(*pos)[0].get<float>(), (*pos)[1].get<float>(), 0};
        }
      } else {
        engine::Log::Warning("PosePlayer: pose '" + name + "' part '" + p.key() +
                             "' is not a number or object");
        continue;
      }
      out[p.key()] = pose;
    }
  }
  return true;
}

bool PosePlayer::Play(const std::string& name) {
  if (!Enabled()) return false;
  std::map<std::string, PartPose> pose;
  // The pose is resolved completely before any part moves, so a failure leaves the figure
  // untouched.
  if (!Collect(name, pose, 0)) {
    engine::Log::Error("PosePlayer: unknown pose '" + name + "'");
    return false;
  }
  CaptureRest();
  // Joints take their rest angle when first built: build them now, at the
  // template's rest pose, before the pose moves the parts (a query brings the
  // physics world up to date).
  engine::Physics::OverlapSphere(transform().Position(), 0.001f);
  Walk(transform(), [&](engine::Transform& t) {
    const std::string& part = t.gameObject().Name();
    // A part that was not there at the capture has no rest entry and keeps its present transform
    // as the start.
    engine::Vec3 pos = restPosition_.count(part) ? restPosition_[part] : t.LocalPosition();
    engine::Quat rot = restRotation_.count(part) ? restRotation_[part] : t.LocalRotation();
    if (auto it = pose.find(part); it != pose.end()) {
      // The angle is added on top of the rest rotation: a part resting at 10 degrees about z with
      // angle 30 ends at 40.
      rot = engine::Quat::Euler({0, 0, it->second.angle}) * rot;
      if (it->second.hasPosition) pos = {it->second.position.x, it->second.position.y, pos.z};
    }
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
  });
  current_ = name;
  return true;
}

TW_REGISTER_COMPONENT(PosePlayer)
