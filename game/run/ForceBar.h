#pragma once
// The launch force bar. While the start button is held the bar fills and
// empties back and forth in steps of 0.04, one step per 0.015 s of game time
// (at most one per frame); the value at release, 0..1, is the launch force.
// The bar grows and changes colour with its value.
//
// Scene fields (content keys in quotes):
//   "_BarSprite"      the filled sprite; its fill amount is the value
//   "_BarRoot"        what grows with the value (the whole bar, frame and
//                     fill as one piece); unset: the filled sprite alone
//   "_MinColor"       colour at empty, components 0..1
//   "_MaxColor"       colour at full, components 0..1
//   "_MaxScale"       scale of the bar at full (1 at empty)
//   "_TxtStart"       label of the start button ("Start" / "Reset")
//   "_TxtTapAndHold"  hint shown before the launch
//   "_amount"         signed fill step; its sign is the swing direction
//
// The construction colours are (75, 150, 75, 255) and (200, 100, 50, 255):
// 0-255 components, far above 1, so an unset bar draws white. The game scene
// sets the intended 0..1 colours.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

class ForceBar : public engine::Component {
 public:
  engine::Ref<engine::ui::UISprite> BarSprite_;
  engine::Ref<engine::GameObject> BarRoot_;
  engine::Color MinColor_{75, 150, 75, 255};
  engine::Color MaxColor_{200, 100, 50, 255};
  float MaxScale_ = 1.25f;
  engine::Ref<engine::ui::UILabel> TxtStart_;
  engine::Ref<engine::ui::UILabel> TxtTapAndHold_;
  // Kept across releases and resets: the next swing goes on in the same direction.
  float _amount = 0.04f;

  static void Describe(engine::FieldTable<ForceBar>& t);

  // Starts swinging (restarts it when already running: one swing at a time).
  // Forces the time scale back to 1, as slow motion must not slow the bar.
  void Click();
  // Stops swinging; the start button then reads "Reset" and the pre-launch
  // hint and the x2 coin icon are hidden.
  void UnClick();
  // Value 0; the start button reads "Start"; hint and x2 coin icon shown.
  void ResetBar();

  // The bar sprite's fill amount, 0..1; 0 when there is no bar sprite.
  float Value() const;
  // Clamps to 0..1 and sets fill, colour and the scale of the bar root (or
  // of the bar sprite); nothing without a bar sprite.
  void SetValue(float v);

  bool Swinging() const { return TaskRunning(swing_); }

 private:
  engine::Task Swing();
  static void ForceNormalTime(engine::World& world);
  static void SetIconX2CoinVisible(bool visible);

  engine::TaskHandle swing_;
};
