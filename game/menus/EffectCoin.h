#pragma once
// One flying coin of the coin effects: a jump along an arc to a point (the
// reward panel and the shower without a zone) or a straight tweened flight
// (the shower with a zone). At the end it plays the arrival effect and
// deactivates itself, which returns it to the screen controller's pool.
//
// Positions are local positions in the coin's parent (canvas units under the
// interface). Scene fields: "TweenPosition", "tweenScale" (the straight
// flight's tweens, on the coin's object; the position tween's onFinished
// sends "EndTween"), "_AudioCoin", "_SpriteCoin".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {
class AudioSource;
}
namespace engine::ui {
class TweenPosition;
class TweenScale;
class UISprite;
}  // namespace engine::ui

class EffectCoin : public engine::Component {
 public:
  engine::Ref<engine::ui::TweenPosition> TweenPosition;
  engine::Ref<engine::ui::TweenScale> tweenScale;
  engine::Ref<engine::AudioSource> AudioCoin_;
  engine::Ref<engine::ui::UISprite> SpriteCoin_;

  static void Describe(engine::FieldTable<EffectCoin>& t);

  // 0 when a jump starts; above 1 once it has ended.
  float JumpProgress() const { return jumpProgress_; }

  // Straight flight to a local position.
  void EffectCoinMove(engine::Vec2 EndPosi);
  // A jump to `dest` lasting `timeTween` seconds with arc height `depth`.
  void OnStart(engine::Vec3 dest, float timeTween, float depth) { Jump(dest, depth, timeTween); }
  // Starts the jump (stopping one still running). A negative maxHeight flies
  // straight. Runs on unscaled frame time.
  void Jump(engine::Vec3 destination, float maxHeight, float time);
  // The end of the straight flight (bound to the position tween's finish).
  void EndTween();
  // Deactivates the coin: it is free again.
  void Recycle();
  // Number of arrivals (jumps and flights that reached the balance) since start.
  static int Arrivals();

 private:
  engine::Task JumpTask(engine::Vec3 destination, float maxHeight, float time);
  engine::Task RecycleLater(double seconds);
  void PlayArrival();

  float jumpProgress_ = 2;
  engine::TaskHandle jump_;
};
