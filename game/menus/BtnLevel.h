#pragma once
// One map button of the map list. An unlocked map is played from its play
// control, which grows out of the button when the button is selected; a
// locked one shows its lock marks, its price and a video try instead.
//
// The map's template ("Level/<name>") is loaded the first time it is played,
// so building the list costs no map loading; a name that finds no template
// is logged when the button is filled.
//
// Scene fields (content keys): "ID", "_Cost", "_TxtNameLevel",
// "_TxtNameLevel2" (optional), "_TxtCost", "_ImgMap", "Lock", "objLock",
// "_SpriteDot" (optional), "_BtnStartMap" (the play control's scale tween),
// "_tweenScale" (optional, the fly-in), "_Twa_BtnStartMap" (optional alpha
// fly-in), "_GridBtnBuy" (the buy controls' grid), "_TxtBest" (optional:
// the map's best score, where the play control grows), "_ColorLocked" and
// "_ColorUnlocked" (the picture's tint; black at 80/255 and at 150/255 unless
// the scene sets others). Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UILabel;
class UISprite;
class TweenScale;
class TweenAlpha;
}  // namespace engine::ui

class Map;

class BtnLevel : public engine::Component {
 public:
  int ID = 0;
  int Cost_ = 0;            // coin price
  Map* ThisMap_ = nullptr;  // the map's template once loaded (lives as long as the world)
  std::string NameLevel_;   // "LevelName": the name shown and the template's name

  engine::Ref<engine::ui::UILabel> TxtNameLevel_, TxtNameLevel2_, TxtCost_, TxtBest_;
  engine::Ref<engine::ui::UISprite> ImgMap_;
  engine::Ref<engine::GameObject> Lock, objLock;
  engine::Ref<engine::ui::UISprite> SpriteDot_;
  engine::Ref<engine::ui::TweenScale> BtnStartMap_;
  engine::Ref<engine::ui::TweenScale> tweenScale_;
  engine::Ref<engine::ui::TweenAlpha> Twa_BtnStartMap_;
  engine::Ref<engine::GameObject> GridBtnBuy_;
  engine::Color ColorLocked_{0, 0, 0, 80.f / 255.f};
  engine::Color ColorUnlocked_{0, 0, 0, 150.f / 255.f};

  static void Describe(engine::FieldTable<BtnLevel>& t);

  // Fills the button: ID, name (shown on both labels), price, picture (a
  // content path; empty shows none). Logs the name when the map has no
  // template or no picture.
  void SetLevel(int id, const std::string& nameLevel, int cost, const std::string& sprite);
  // Shows the button as unlocked: lock marks hidden, unlocked tint, the dot "zc".
  void Unlock();
  // The map is in the stored unlock list.
  bool IsUnlocked() const;
  // The map's template (its Map ID set to this button's), loaded on first
  // use; null (logged) when "Level/<name>" is missing.
  Map* ThisMap();

  // ---- Controls ------------------------------------------------------------
  // Selects the map (the play control grows) or deselects it.
  void ClickShowMap();
  // Plays the map, after the "playing" interstitial when the bridge asks for one.
  void Click();
  // Buys the map with coins; too few coins change nothing.
  void BuyUnLock();
  // Plays the locked map once after the rewarded video "playtest_reward".
  void PlayTest();
  // The fly-in of the button after `delay` seconds.
  void AnimShowMap(float delay);

  // The play control is grown (the button is selected).
  bool Expanded() const;
  // Shows the stored best score of the map on "_TxtBest".
  void ShowBest();
  // Shows the name in the current language on both name labels.
  void ShowName();

 private:
  void PlayMap();
  bool triedLoad_ = false;
  float nameFont_ = 0, nameFont2_ = 0;
};
