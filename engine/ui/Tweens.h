#pragma once
// Tweens made from code, without a component: delayed calls and moves of a
// transform, with chained settings:
//
//   Tweens::LocalMove(strip, to, 0.4f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo)
//       .OnComplete([this] { ShowPrize(); });
//   Tweens::DelayedCall(0.28f, [this] { Pay(); });
//
// They run in the UI system's update of the current world (World::Current()).
// A move starts from wherever its transform is when its delay ends. Moves use
// game time unless SetUpdate(true); delayed calls use real time unless told
// otherwise. A move ends at once, without its completion call, when its
// transform's object is destroyed; any tween also ends with a linked object
// (SetLink). Defaults: ease OutQuad, one loop, no delay.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Easing.h"

namespace engine::ui {

enum class TweenKind { Call, Move, Scale, Any };
enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every second loop runs back
};

class TweenRunner;
struct TweenRecord;  // one tween's state (Tweens.cpp)

// A weak handle: it reads inactive once the tween has ended or its runner
// is gone, and every call on it then does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // loops < 0 repeats forever; 0 or 1 runs once.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: real time (runs while the game is paused by time scale 0).
  TweenHandle& SetUpdate(bool ignoreTimeScale);
  TweenHandle& OnComplete(std::function<void()> fn);
  TweenHandle& SetLink(GameObject& owner);
  // Ends the tween; with `complete` it jumps to its end and runs its completion call.
  void Kill(bool complete = false);
  bool IsActive() const;

 private:
  friend class TweenRunner;

 public:
  struct Pool;  // the runner's records (Tweens.cpp)

 private:
  std::weak_ptr<Pool> pool_;
  std::uint32_t index_ = 0, generation_ = 0;
};

class Tweens {
 public:
  // Calls fn after `seconds`; an empty fn makes no tween.
  static TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = true);
  static TweenHandle LocalMove(Transform& transform, Vec3 to, float duration);
  static TweenHandle Move(Transform& transform, Vec3 to, float duration);  // world position
  static TweenHandle LocalScale(Transform& transform, Vec3 to, float duration);
  // Ends the tweens of an object (moves and scales of its transform, and any
  // tween linked to it); returns how many.
  static int Kill(GameObject& target, TweenKind kind = TweenKind::Any, bool complete = false);
  // Running tweens of the current world.
  static int ActiveCount();
};

// The store of code-made tweens of one world (held by the UI system).
class TweenRunner {
 public:
  TweenRunner();
  ~TweenRunner();
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  TweenHandle AddCall(float seconds, std::function<void()> fn, bool ignoreTimeScale);
  TweenHandle AddTransform(TweenKind kind, Transform& transform, Vec3 to, float duration, bool world);
  // Advances every tween: gameDt for game-time tweens, realDt for the others.
  void Update(float gameDt, float realDt);
  int Kill(GameObject& target, TweenKind kind, bool complete);
  int ActiveCount() const;

 private:
  friend class TweenHandle;
  TweenHandle Handle(std::uint32_t index) const;
  TweenHandle Add(TweenRecord&& record);
  std::shared_ptr<TweenHandle::Pool> pool_;
};

}  // namespace engine::ui
