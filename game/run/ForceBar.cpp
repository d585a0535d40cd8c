/*
 * Swings a value between 0 and 1 while a press is held. The sprite's fill amount is the stored
 * value: Value reads it, SetValue writes it together with scale and colour, and the Swing task
 * repeats the two. Click starts that task, and UnClick stops it but leaves the fill where it was,
 * so the caller can still read the launch force afterwards. ResetBar then empties the bar for the
 * next run.
 */
#include "game/run/ForceBar.h"

#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"
#include "game/run/GamePlayCTL.h"

namespace {

constexpr float kStep = 0.04f;
// A full sweep takes about 1 / 0.04 = 25 steps, so at least 0.375 s of game time.
constexpr double kStepSeconds = 0.015;

void SetLabel(engine::ui::UILabel* label, std::string_view key) {
  if (label) label->SetText(GameLanguage::getText(key));
}

void SetShown(engine::Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}

}  // namespace

void ForceBar::Describe(engine::FieldTable<ForceBar>& t) {
  t.Field("_BarSprite", &ForceBar::BarSprite_)
      .Field("_BarRoot", &ForceBar::BarRoot_)
      .Field("_MinColor", &ForceBar::MinColor_)
      .Field("_MaxColor", &ForceBar::MaxColor_)
      .Field("_MaxScale", &ForceBar::MaxScale_)
      .Field("_TxtStart", &ForceBar::TxtStart_)
      .Field("_TxtTapAndHold", &ForceBar::TxtTapAndHold_)
      .Field("_amount", &ForceBar::_amount);
}

float ForceBar::Value() const {
  engine::ui::UISprite* bar = BarSprite_.Get();
  return bar ? bar->FillAmount() : 0.f;
}

void ForceBar::SetValue(float v) {
  engine::ui::UISprite* bar = BarSprite_.Get();
  if (!bar) return;
  bar->SetFillAmount(v);  // clamps to 0..1
  // Read back after the clamp, so scale and colour stay in range: with a MaxScale_ of 1.25, a fill
  // of 0.5 gives a scale of 1.125.
  const float fill = bar->FillAmount();
  // Growing the fill alone pushes it out of its frame: the whole bar grows.
  engine::Transform& grows = BarRoot_ ? BarRoot_->transform() : bar->transform();
  grows.SetLocalScale(engine::Vec3::One() * (1 + (MaxScale_ - 1) * fill));
  bar->color = engine::Color::Lerp(MinColor_, MaxColor_, fill);
}

void ForceBar::Click() {
  StopTask(swing_);
  swing_ = StartTask(Swing(), "force-bar-swing");
}

void ForceBar::UnClick() {
  StopTask(swing_);
  SetLabel(TxtStart_.Get(), textkeys::kReset);
  SetShown(TxtTapAndHold_.Get(), false);
  SetIconX2CoinVisible(false);
}

void ForceBar::ResetBar() {
  SetValue(0);
  SetLabel(TxtStart_.Get(), textkeys::kStart);
  SetShown(TxtTapAndHold_.Get(), true);
  SetIconX2CoinVisible(true);
}

void ForceBar::ForceNormalTime(engine::World& world) {
  if (world.time().TimeScale() != 1) world.time().SetTimeScale(1);
}

engine::Task ForceBar::Swing() {
  // The waits below run on game time; at a scale of 0.01 one step would last 1.5 real seconds.
  ForceNormalTime(world());
  co_await engine::GameSeconds(kStepSeconds);
  for (;;) {
    // After a reset _amount may still be negative; the first step then clamps to 0 and turns the
    // direction upwards.
    SetValue(Value() + _amount);
    // The clamp lands the value exactly on 1 and 0, so exact compares are the bounce.
    const float v = Value();
    if (v == 1)
      _amount = -kStep;
    else if (v == 0)
      _amount = kStep;
    ForceNormalTime(world());
    co_await engine::GameSeconds(kStepSeconds);
  }
}

void ForceBar::SetIconX2CoinVisible(bool visible) {
  GamePlayCTL* run = GamePlayCTL::_instance;
  if (!run) return;
  if (engine::GameObject* icon = run->iconX2Coin.Get()) icon->SetActive(visible);
}

TW_REGISTER_COMPONENT(ForceBar)
