#pragma once
// One day tile of the daily login bonus: days 1 to 6 give coins, day 7 a
// locked map, prop, vehicle or character (coins when everything is owned).
// LevelCTL fills the seven tiles (LevelCTL_Daily.cpp); today's tile is
// highlighted, and a tap on it takes its reward.
//
// Scene fields: "ID", "_TxtNameGift", "_ImgCoin", "_ImgGiftKhac" (the item
// picture, with a rotation tween and a scale tween on it),
// "_TweenAlPhaIfDaily" (the highlight of today's tile).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine::ui {
class UILabel;
class UISprite;
class TweenAlpha;
}  // namespace engine::ui

class DailyBonus : public engine::Component {
 public:
  static constexpr const char* kRandomName = "Random ?";
  static constexpr float kMaxPicture = 188;    // larger side of a revealed picture
  static constexpr float kRevealSpin = 0.68f;  // real seconds the gift spins before it opens
  static constexpr float kRevealShow = 2.68f;  // real seconds the item shows before the panel goes

  int ID = 0;  // the day, 1..7
  DailyType _type = DailyType::Coin;
  int CoinGet = 0;
  int IdGift = 0;
  std::string _nameGift;
  std::string SpriteGiftKhac;  // sprite path of the item (or the mystery gift)

  engine::Ref<engine::ui::UILabel> TxtNameGift_;
  engine::Ref<engine::GameObject> ImgCoin_;
  engine::Ref<engine::ui::UISprite> ImgGiftKhac_;
  engine::Ref<engine::ui::TweenAlpha> TweenAlPhaIfDaily_;

  static void Describe(engine::FieldTable<DailyBonus>& t);

  void SetDaily(int id, DailyType type, int coin, int idgift, const std::string& nameGift,
                const std::string& spriteGift);
  // A tap on the tile: takes the reward when it is today's.
  void GetDaily();
  // Grants the tile's reward; coins are multiplied by countBonus, items not.
  void GetGiftDaily(int countBonus);

  engine::TaskHandle revealTask;

 private:
  engine::Task Reveal();
};
