/*
 * Flies a coin to its target and plays the arrival effect there. Jump moves it along an arc in its
 * own task and recycles it on landing. EffectCoinMove runs the scene's tweens instead, and the
 * EndTween message finishes that flight with the sound and a delayed recycle. Both ways end in
 * PlayArrival and Recycle, which switches the object off rather than destroying it, so it can fly
 * again.
 */
#include "game/menus/EffectCoin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"

namespace {
// Shared by all coins and only ever raised here, so compare two readings to count one batch.
int gArrivals = 0;
}

void EffectCoin::Describe(engine::FieldTable<EffectCoin>& t) {
  t.Field("TweenPosition", &EffectCoin::TweenPosition)
      .Field("tweenScale", &EffectCoin::tweenScale)
      .Field("_AudioCoin", &EffectCoin::AudioCoin_)
      .Field("_SpriteCoin", &EffectCoin::SpriteCoin_);
}

int EffectCoin::Arrivals() { return gArrivals; }

void EffectCoin::Jump(engine::Vec3 destination, float maxHeight, float time) {
  // A jump still running would write the same position and progress as the new one.
  StopTask(jump_);
  jumpProgress_ = 0;
  jump_ = StartTask(JumpTask(destination, maxHeight, time), "coin-jump");
}

engine::Task EffectCoin::JumpTask(engine::Vec3 destination, float maxHeight, float time) {
  const engine::Vec3 start = transform().LocalPosition();
  // A time of zero or less becomes a millisecond, which keeps the division below valid.
  const float duration = std::max(time, 1e-3f);
  while (jumpProgress_ <= 1) {
    jumpProgress_ += world().time().UnscaledDeltaTime() / duration;
    // Past progress 1 the sine turns negative, hence the floor at 0. With maxHeight 40, halfway
    // gives h = 40 and puts the coin 60 lower in x and 80 lower in y than the straight path.
    const float h = std::max(0.f, maxHeight * std::sin(jumpProgress_ * std::numbers::pi_v<float>));
    const float p = std::clamp(jumpProgress_, 0.f, 1.f);
    engine::Vec3 at = start + (destination - start) * p;
    at.x -= 1.5f * h;
    at.y -= 2.f * h;
    transform().SetLocalPosition(at);
    co_await engine::NextFrame();
  }
  // The last step can overshoot, so the exact target is set once more.
  transform().SetLocalPosition(destination);
  PlayArrival();
  // Keep this last: Recycle stops jump_, which is this very task.
  Recycle();
}

void EffectCoin::EffectCoinMove(engine::Vec2 EndPosi) {
  // EndTween may have left the sprite disabled after the previous flight.
  if (auto* sprite = SpriteCoin_.Get()) sprite->SetEnabled(true);
  gameObject().SetActive(true);
  if (auto* move = TweenPosition.Get()) {
    // Start and end are both local positions, so the tween must not read them as world ones.
    move->worldSpace = false;
    move->from = transform().LocalPosition();
    move->to = {EndPosi.x, EndPosi.y, 0};
    move->PlayFromStart(true);
  }
  if (auto* scale = tweenScale.Get()) scale->PlayFromStart(true);
}

void EffectCoin::EndTween() {
  const float sound = Func::_instance ? Func::_instance->Sound() : engine::Prefs().GetFloat("Sound", 1);
  if (sound == 1)
    if (auto* audio = AudioCoin_.Get()) audio->Play();
  // Only the sprite is hidden, because switching off the whole object would cut the sound.
  if (auto* sprite = SpriteCoin_.Get()) sprite->SetEnabled(false);
  // Recycle after as many game seconds as the time scale: the sound plays out.
  StartTask(RecycleLater(world().time().TimeScale()), "coin-recycle");
  PlayArrival();
}

engine::Task EffectCoin::RecycleLater(double seconds) {
  co_await engine::GameSeconds(seconds);
  Recycle();
}

void EffectCoin::PlayArrival() {
  // Counted before the menu check, so arrivals add up even without a menu or effect.
  ++gArrivals;
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu || !menu->EffectTakeCoin) return;
  engine::GameObject* effect = menu->EffectTakeCoin.Get();
  effect->SetActive(true);
  menu->PlayTween({engine::Ref<engine::GameObject>(effect)});
}

void EffectCoin::Recycle() {
  StopTask(jump_);
  if (auto* sprite = SpriteCoin_.Get()) sprite->SetEnabled(true);
  gameObject().SetActive(false);
}

TW_REGISTER_COMPONENT(EffectCoin)
TW_UI_MESSAGE(EffectCoin, EndTween)
