#pragma once
// Ground tracking shared by every body part and vehicle part. Each tracked
// body remembers whether it touches a Ground surface and which other tracked
// body it last started touching, and is linked to the body its joint connects
// to. CheckForGround() searches these links depth-first, so a figure riding a
// vehicle whose wheel is on the ground counts as grounded, until the joints
// on the way break.
//
// Derived components call SetupLinks() once when they start (after their
// joint exists); joints made later (the grips of the launch) are added with
// AddLink. Links are never removed; a broken joint makes its link impassable.
//
// Contacts are counted: the body stays on the ground while any Ground contact
// lasts (sliding from one slab onto the next keeps it grounded), and the
// tracked body it touches is forgotten only when that very contact ends.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Joint;
}

class GroundCheck : public engine::Component {
 public:
  // One per joint between two tracked bodies.
  struct GdLink {
    // Unique and negative (-1, -2, ...), so it never collides with the object
    // ids kept in the same visited list.
    int Id = 0;
    engine::Ref<engine::Joint> Joint;
    GroundCheck* Parent = nullptr;  // the GroundCheck of the joint's connected body
    GroundCheck* Child = nullptr;   // the GroundCheck that owns the joint
    // True once the joint no longer exists (broken or destroyed).
    bool IsBroken() const;
  };

  bool TouchGround_ = false;                    // in contact with a Ground object
  engine::Ref<GroundCheck> _collider;           // tracked body last touched (still touching)
  std::vector<int> CheckedIds_;                 // visited marks of the last search (reused)
  std::vector<std::shared_ptr<GdLink>> _links;  // links in which this body is parent or child

  ~GroundCheck() override;

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

  // Grounded directly, through touched tracked bodies or through intact joints.
  bool CheckForGround();
  static bool Check(GroundCheck* g, std::vector<int>& visited);

  // Links this body to the GroundCheck on its joint's connected body (the first
  // joint component on the object); nothing when there is none. Runs once.
  void SetupLinks();
  // Links this body through `joint` (a joint on this object) to the
  // GroundCheck of the joint's connected body; nothing when that body has
  // none. For joints made after the start, such as grips.
  void AddLink(engine::Joint* joint);

  // Ground contacts now lasting.
  int GroundContacts() const { return groundContacts_; }

  // Id of this body in visited lists (unique among live GroundChecks, positive).
  int ObjectId() const { return objectId_; }

  // Next link id: a process-wide counter starting at 0, decreased before each use.
  static int NextLinkId();

 private:
  int objectId_ = NextObjectId();
  bool linked_ = false;
  int groundContacts_ = 0;
  // Tracked bodies touched now, in the order the contacts began (one entry per contact).
  std::vector<engine::Ref<GroundCheck>> touching_;
  static int NextObjectId();
};
