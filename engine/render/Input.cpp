/*
 * Turns queued pointer and key events into state that holds still for a frame. The Inject methods
 * only append to the queue; PreFrame clears what belonged to the last frame, then runs each event
 * through Apply in order. Touches are tracked one by one, and one of them at a time also drives
 * the single pointer. Live Inputs form a chain through gCurrent and previous_, so destroying the
 * newest makes the one before it current again.
 */
#include "engine/render/Input.h"

#include <SDL_keycode.h>

#include <algorithm>

namespace engine {
namespace {

Input* gCurrent = nullptr;

// Samples from the runs of Key that number themselves. An enumerator inserted in the middle of a
// run would shift those after it, which the checks at a run's far end, such as F12 and Up, catch
// while compiling.
static_assert(static_cast<std::int32_t>(Key::A) == SDLK_a);
static_assert(static_cast<std::int32_t>(Key::Escape) == SDLK_ESCAPE);
static_assert(static_cast<std::int32_t>(Key::F1) == SDLK_F1);
static_assert(static_cast<std::int32_t>(Key::F12) == SDLK_F12);
static_assert(static_cast<std::int32_t>(Key::Up) == SDLK_UP);
static_assert(static_cast<std::int32_t>(Key::Left) == SDLK_LEFT);
static_assert(static_cast<std::int32_t>(Key::RightAlt) == SDLK_RALT);
static_assert(static_cast<std::int32_t>(Key::LeftShift) == SDLK_LSHIFT);
static_assert(static_cast<std::int32_t>(Key::Back) == SDLK_AC_BACK);
static_assert(static_cast<std::int32_t>(Key::Delete) == SDLK_DELETE);

bool Contains(const std::vector<Key>& keys, Key k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

Input::Input() {
  previous_ = gCurrent;
  gCurrent = this;
}

Input::~Input() {
  if (gCurrent == this) gCurrent = previous_;
}

Input* Input::Current() { return gCurrent; }

bool Input::KeyPressed(Key key) const { return Contains(pressedKeys_, key); }
bool Input::KeyHeld(Key key) const { return Contains(heldKeys_, key); }
bool Input::KeyReleased(Key key) const { return Contains(releasedKeys_, key); }

void Input::InjectPointerDown(Vec2 position, std::int64_t id) {
  queue_.push_back({EventKind::Down, id, position, Key::Unknown});
}
void Input::InjectPointerMove(Vec2 position, std::int64_t id) {
  queue_.push_back({EventKind::Move, id, position, Key::Unknown});
}
void Input::InjectPointerUp(Vec2 position, std::int64_t id) {
  queue_.push_back({EventKind::Up, id, position, Key::Unknown});
}
void Input::InjectKeyDown(Key key) { queue_.push_back({EventKind::KeyDown, 0, {}, key}); }
void Input::InjectKeyUp(Key key) { queue_.push_back({EventKind::KeyUp, 0, {}, key}); }

// Queues releases instead of clearing the state, so the next PreFrame reports them as ordinary
// releases, after the events already waiting.
void Input::ReleaseAll() {
  for (Key k : heldKeys_) InjectKeyUp(k);
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::Ended) InjectPointerUp(t.position, t.id);
}

// Ended touches stay listed until the next PreFrame, so they are skipped here. An id that lifts
// and lands again within one frame therefore gets a second entry.
Touch* Input::FindTouch(std::int64_t id) {
  for (Touch& t : touches_)
    if (t.id == id && t.phase != TouchPhase::Ended) return &t;
  return nullptr;
}

void Input::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::Down: {
      if (Touch* t = FindTouch(e.id)) {  // a second down without an up: a move
        t->delta += e.position - t->position;
        t->position = e.position;
        break;
      }
      touches_.push_back({e.id, e.position, {}, TouchPhase::Began});
      // Only the first finger down becomes the pointer. Later ones are listed as touches but
      // change none of the pointer state.
      if (!pointerActive_) {
        pointerActive_ = true;
        pointerId_ = e.id;
        pressed_ = held_ = true;
        position_ = e.position;
        pointerSeen_ = true;
        holdStart_ = now_;
        holdTime_ = 0;
        // Cleared nowhere else, so the claim can still be seen in the frame of the release.
        consumed_ = false;  // a new press starts unclaimed
      }
      break;
    }
    case EventKind::Move: {
      if (Touch* t = FindTouch(e.id)) {
        // Adds up over the frame: moves from x 10 to 14 and then to 20 leave a delta of 10.
        t->delta += e.position - t->position;
        t->position = e.position;
        // A touch that lands and moves in one frame keeps Began, so its start isn't missed.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      // The pointer follows its touch, and a hovering mouse.
      if ((pointerActive_ && e.id == pointerId_) || (!pointerActive_ && e.id == kMouseId)) {
        position_ = e.position;
        pointerSeen_ = true;
      }
      break;
    }
    case EventKind::Up: {
      if (Touch* t = FindTouch(e.id)) {
        t->delta += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      }
      // Another finger still down is not promoted to pointer; that takes a new press. pressed_ is
      // left alone, which is how a tap within one frame shows both changes.
      if (pointerActive_ && e.id == pointerId_) {
        pointerActive_ = false;
        held_ = false;
        released_ = true;
        position_ = e.position;
        pointerSeen_ = true;
        holdTime_ = static_cast<float>(now_ - holdStart_);
      }
      break;
    }
    case EventKind::KeyDown:
      // Repeated downs for a held key are ignored, so key repeat doesn't count as a new press.
      if (!Contains(heldKeys_, e.key)) {
        heldKeys_.push_back(e.key);
        pressedKeys_.push_back(e.key);
      }
      break;
    case EventKind::KeyUp:
      // A release without a known press is ignored.
      if (auto it = std::find(heldKeys_.begin(), heldKeys_.end(), e.key); it != heldKeys_.end()) {
        heldKeys_.erase(it);
        releasedKeys_.push_back(e.key);
      }
      break;
  }
}

void Input::PreFrame(World& world) {
  // Read before the events are applied, since Apply stamps presses and releases with it. All
  // events of a frame share this time, so a tap within one frame has a hold time of 0.
  now_ = world.time().RealTime();
  // Touches that ended last frame have now been visible for one whole frame and can go.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
  }
  pressed_ = released_ = false;
  pressedKeys_.clear();
  releasedKeys_.clear();
  // Events queued while applying (none today) wait for the next frame.
  std::vector<Event> events;
  events.swap(queue_);
  for (const Event& e : events) Apply(e);
  if (held_) holdTime_ = static_cast<float>(now_ - holdStart_);
}

}  // namespace engine
