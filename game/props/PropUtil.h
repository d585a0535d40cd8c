#pragma once
// Small helpers the props share: the run's showcase flag, the sound setting,
// and the body part or rigid body behind a collider.
namespace engine {
class Collider;
class GameObject;
class RigidBody;
}  // namespace engine
class StickManPart;

namespace props {

// The main-menu showcase runs (no scores, sounds or slow motion of its own).
bool Showcase();
// The sound setting is exactly on (1); true without a progress store.
bool SoundOn();
// The sound setting is off (-1); false without a progress store.
bool SoundOff();
// The body part on the object or on the object of its rigid body; null when none.
StickManPart* PartOf(const engine::GameObject* object);
StickManPart* PartOf(const engine::Collider& collider);
// The collider's rigid body (its own or an ancestor's); null for a static collider.
engine::RigidBody* BodyOf(const engine::Collider& collider);

// Hazard actions on the figure (a blast, a cut, an arrow, a push, a shove;
// the booster's push on the vehicle it rides), counted since the last reset.
void NoteHazardHit();
// Counts one when the object belongs to the figure.
void NoteHazardHit(const engine::GameObject* object);
int HazardHits();
void ResetHazardHits();

}  // namespace props
