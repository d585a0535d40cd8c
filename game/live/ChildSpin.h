#pragma once
// One prize cell of the lucky spin's strip: a coin amount with a coin pile
// that grows with it, or an item's name and picture. The result panel shows
// the drawn prize in a cell of its own.
//
// Scene fields: "_TweenAlpha" (replayed with the delay 0.28 + 0.1 x the
// cell's place each time it becomes active), "_GroupSpecial", "_TxtName",
// "_ImgItem" (the item group), "_GroupCoin", "_TxtCoin", "_ImgCoin" (the
// coin group).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/live/LiveRecords.h"

namespace engine::ui {
class UILabel;
class UISprite;
class TweenAlpha;
}  // namespace engine::ui

class ChildSpin : public engine::Component {
 public:
  static constexpr float kMaxPicture = 220;  // larger side of an item picture, canvas units

  engine::Ref<engine::ui::TweenAlpha> TweenAlpha_;
  engine::Ref<engine::GameObject> GroupSpecial_, GroupCoin_;
  engine::Ref<engine::ui::UILabel> TxtName_, TxtCoin_;
  engine::Ref<engine::ui::UISprite> ImgItem_, ImgCoin_;

  DataSlotSpin data;

  static void Describe(engine::FieldTable<ChildSpin>& t);
  void OnEnable() override;

  void SetData(const DataSlotSpin& slot) { data = slot; }
  void DisplayUI();

  // The coin pile of an amount: its size step 1..6 ("diamond" + step) and scale.
  static int CoinStep(int valueCoin);
  static float CoinScale(int valueCoin);
};
