#pragma once
// The controller of the map list and of the three item shops (vehicles,
// props, characters): it builds them at its start-up, owns the shops'
// preview areas and the two suggestions (a locked map or vehicle to try for a
// video), and is the one way to unlock an item from any reward
// (UnLockMapWithID, UnLockVehicleWithID, UnLockPropWithID,
// UnLockStickShopWithID). The map list is in LevelCTL.cpp, the shops and
// the vehicle suggestion in LevelCTL_Shops.cpp.
//
// Pictures are content paths ("Sprites/Shop/Maps/Hill Road"); an item's
// picture is the first of its list whose last path part equals the item's
// catalog name. A list the scene leaves empty is filled from its folder
// (Sprites/Shop/Maps, .../Vehicles, .../Props, .../Characters), so a new
// catalog entry finds its generated picture without scene changes.
//
// Lifetime: one lives in the game scene; _instance is set at the start of its
// start-up and cleared when it is destroyed. Main thread only.
//
// Scene fields (content keys in quotes):
//   map list   "_PrefabBtnLevel", "_GirdParent", "_ParentPosi", "scrollViewMap",
//              "_ImgMap", "_OffsetBtnLevel"
//   suggestion "_PnlSuggestMap", "_ImgMapSuggest", "_TxtNameMapSuggest"
//   shops      "_PrefabBtnVehicle", "_GridParentVehicle", "_SpriteVehicle",
//              "_ScrollVehicle", and the preview "_SpriteShowInShopVehicle",
//              "_TxtNameVehicleInShop", "_BtnBuyCoinVehicleShop",
//              "_BtnBuyAdsVehicleShop", "_TxtCoinBuyVehicle",
//              "_TxtWatchVideoBuyVehicle";
//              "_PrefabBtnProp", "_ParentProps", "_AllBtnProps" (optional:
//              its length sets the shop's size, else the prop catalog's),
//              "_ListSpritePropShop", "_ScrollProp", "_SpriteShowInShopProp",
//              "_TxtNameProp", "_BtnBuyCoinPropShop", "_BtnBuyAdsPropShop",
//              "_TxtCoinBuyProp", "_TxtWatchVideoBuyProp";
//              "_PrefabBtnStick", "_GirdParentStickShop",
//              "_ListSpriteStickShop", "_ScrollStick", "_SpriteShowInShop",
//              "_TxtNameStickInShop", "_BtnBuyCoin", "_BtnBuyAds",
//              "_TxtCoinBuy", "_TxtWatchVideoBuy"
//   vehicle suggestion "_PnlSuggestReward", "_imgRewardSuggest",
//              "_TxtNameRewardSuggest"
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine::ui {
class UIGrid;
}

namespace engine::ui {
class UILabel;
class UISprite;
class UIScrollView;
class TweenAlpha;
}  // namespace engine::ui

class BtnLevel;
class BtnVehicle;
class BtnProp;
class BtnStickMan;
class ShopButton;
class DailyBonus;
class Map;

class LevelCTL : public engine::Component {
 public:
  static LevelCTL* _instance;

  static constexpr const char* kSpriteUnlockedDot = "zc";
  // Preview pictures: at most this high and wide (vehicles and props), this
  // wide (characters).
  static constexpr float kPreviewMaxHeight = 218, kPreviewMaxWidth = 280, kPreviewStickWidth = 100;

  // ---- Map list (scene data) ----------------------------------------------
  engine::Ref<BtnLevel> PrefabBtnLevel_;
  engine::Ref<engine::GameObject> GirdParent_;  // the buttons are made under it
  engine::Ref<engine::GameObject> ParentPosi_;  // its children mark where the buttons go
  engine::Ref<engine::ui::UIScrollView> scrollViewMap;
  std::vector<std::string> ImgMap_;
  engine::Vec2 OffsetBtnLevel_{2, 80};  // from a mark to its button (local units)
  engine::Ref<engine::GameObject> PnlSuggestMap_;
  engine::Ref<engine::ui::UISprite> ImgMapSuggest_;
  engine::Ref<engine::ui::UILabel> TxtNameMapSuggest_;

  // ---- Map list (state) -----------------------------------------------------
  std::vector<engine::Ref<BtnLevel>> AllLevels_;  // in map-ID order
  engine::Ref<BtnLevel> BtnCurrentLevel_;         // expanded, or being played; null when none
  Map* ThisMapSuggest = nullptr;                  // the suggested map's template
  int IdMapSuggest_ = 0;
  int AutoPlayMap_ = 0;  // "_AutoPlayMap": a map opened when the scene starts (0: none)

  // ---- Shops (scene data) ---------------------------------------------------
  engine::Ref<BtnVehicle> PrefabBtnVehicle_;
  engine::Ref<BtnProp> PrefabBtnProp_;
  engine::Ref<BtnStickMan> PrefabBtnStick_;
  engine::Ref<engine::GameObject> GridParentVehicle_, ParentProps_, GirdParentStickShop_;
  engine::Ref<engine::ui::UIScrollView> ScrollVehicle_, ScrollProp_, ScrollStick_;
  std::vector<std::string> SpriteVehicle_, ListSpritePropShop_, ListSpriteStickShop_;
  // The previews: picture, name, the two buy controls (message buttons the
  // preview retargets to the item shown) and their labels.
  engine::Ref<engine::ui::UISprite> SpriteShowInShopVehicle_, SpriteShowInShopProp_, SpriteShowInShop_;
  engine::Ref<engine::ui::UILabel> TxtNameVehicleInShop_, TxtNameProp_, TxtNameStickInShop_;
  engine::Ref<engine::GameObject> BtnBuyCoinVehicleShop_, BtnBuyCoinPropShop_, BtnBuyCoin_;
  engine::Ref<engine::GameObject> BtnBuyAdsVehicleShop_, BtnBuyAdsPropShop_, BtnBuyAds_;
  engine::Ref<engine::ui::UILabel> TxtCoinBuyVehicle_, TxtCoinBuyProp_, TxtCoinBuy_;
  engine::Ref<engine::ui::UILabel> TxtWatchVideoBuyVehicle_, TxtWatchVideoBuyProp_, TxtWatchVideoBuy_;
  engine::Ref<engine::GameObject> PnlSuggestReward_;
  engine::Ref<engine::ui::UISprite> imgRewardSuggest_;
  engine::Ref<engine::ui::UILabel> TxtNameRewardSuggest_;

  // ---- Shops (state) --------------------------------------------------------
  std::vector<engine::Ref<BtnVehicle>> AllBtnVehicle_;
  std::vector<engine::Ref<BtnProp>> AllBtnProps_;
  std::vector<engine::Ref<BtnStickMan>> AllBtnStick_;
  std::vector<engine::Ref<engine::ui::TweenAlpha>> AllBtnVehicleTwa_, AllBtnPropTwa_, AllBtnStickTwa_;
  int idReward = 0;
  std::string nameReward;

  static void Describe(engine::FieldTable<LevelCTL>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- Map list (LevelCTL.cpp) ----------------------------------------------
  void CreateMap();
  // The fly-in: every button, 0.05 s after the one before.
  void AnimShowBtnLevelMap();
  // Records the newly expanded button, collapsing the one expanded before.
  void ClickShowLevel(BtnLevel* btnLevel);
  // Unlocks a map from a reward: appended to the stored list (even when it
  // is there already), its button shown unlocked. An ID no map has is
  // refused with a warning.
  void UnLockMapWithID(int ID);
  // Shows the suggestion of a random locked map; nothing when none is locked.
  void SetSuggestMap();
  void PlayNowSuggest();
  void Later();
  // The map picture by catalog name; "" when none.
  std::string GetSprMap(std::string_view nameMap) const;
  // Centres the map list on a button for a moment (selection).
  void CenterOn(BtnLevel& button);
  // The button of a map, or null.
  BtnLevel* LevelButton(int id) const;

  // Opens a run on the map with this ID at once, as its button would, locked
  // or not (the simulation, the panel preview and tests). False (with a
  // warning) when the catalog has no such map or its template is missing.
  bool PlayMap(int id, bool isTestMap = false);
  // The template of a map by ID (its Map ID set from the catalog), or null.
  static Map* MapTemplate(int id);
  // The template "Level/<name>" with its Map ID set to `id`; null (with a
  // warning naming the map) when missing.
  static Map* LoadMapTemplate(int id, const std::string& name);

  // ---- Shops (LevelCTL_Shops.cpp) --------------------------------------------
  void CreateVehicle();
  void CreateProp();
  void InstantiateStickShop();
  // Run when a shop opens: the buttons fade in one after another and the
  // first locked item is previewed (nothing when every item is owned).
  void CheckShowNextBuyVehicle();
  void CheckShowNextBuyProp();
  void CheckShowNextBuyStick();
  // Shows an item in its shop's preview: name, picture and, while it is
  // locked, the coin price and the remaining videos ("n times").
  void SetBuy(BtnVehicle& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
              const std::string& name);
  void SetBuy(BtnProp& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
              const std::string& name);
  void SetBuy(BtnStickMan& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
              const std::string& name);
  // Unlocks from a reward (stored even when present, the button shows it
  // unlocked; nothing is chosen). An ID no catalog has is refused with a warning.
  void UnLockVehicleWithID(int ID);
  void UnLockPropWithID(int ID);
  void UnLockStickShopWithID(int ID);
  void ResetPosiScroll();
  // The vehicle suggestion: a random locked vehicle for one run after a video.
  void SetSuggestReward();
  void SuggestRewardBtn();
  void LaterReward();
  // Quick switches of the capture panel.
  void NextVehicle();
  void NextCharacter();

  std::string GetSprVehicle(std::string_view nameVehicle) const;
  std::string GetSprProp(std::string_view nameProp) const;
  std::string GetSprStick(std::string_view nameStick) const;

  BtnVehicle* VehicleButton(int id) const;
  BtnProp* PropButton(int id) const;
  BtnStickMan* StickButton(int id) const;

  // ---- Shared helpers ---------------------------------------------------------
  // The name shown for a catalog name: its language text ("Name_<name>")
  // when the tables have one, else the name itself.
  static std::string ItemName(const std::string& name);
  // Shows `text` on `label`, with a smaller font when it would run wider than
  // the sprite it sits on (less a margin): names differ in length across
  // the languages.
  // `baseFont` keeps the label's own font size between fits (0: not yet known).
  static void SetFittedText(engine::ui::UILabel* label, const std::string& text, float& baseFont);
  // After a language switch: every map and item button shows its name anew.
  void RefreshNames();
  // A stored remaining-video count, never below 0 (a negative one is logged).
  static int SafeVideoCount(int stored, const char* key, int id);
  // Logs each stored ID (once) that lies outside first..last: it unlocks nothing.
  static void WarnUnknownIds(const std::vector<int>& stored, int first, int last, const char* key);
  // Shows `sprite` on `img` at its native size; a missing picture (logged,
  // naming `what`) leaves the widget drawing nothing.
  static void ShowPicture(engine::ui::UISprite* img, const std::string& sprite, const std::string& what);
  // The first picture of `list` named `name`; "" when none.
  static std::string FindSprite(const std::vector<std::string>& list, std::string_view name);

  // ---- Daily login bonus (LevelCTL_Daily.cpp) ----------------------------------
  // The check runs once the game clock has settled the day. The cycle counts
  // days on which the game was started: a day is new when the game clock
  // says this launch is the first of a new day, or its day of the month is
  // not the stored "CurrentDay" (the bonus of an earlier start of the day
  // was never shown). Stored: "DailyCount" (1..7), "CurrentDay" (day of the
  // month of the last bonus), "DailyReward" (the kinds of the seven days
  // after one empty element), "DaillyIdGift" (day 7's item).
  //
  // Scene fields: "_AllDailyBonus" (7 tiles), "_PnlDaiLyBonus",
  // "_ListAnimDaily", "_EffectCoinDaily", "_SpriteGift", "BtnRecieve",
  // "BtnX2Recieve", "BtnX3Recieve", "BtnX4Recieve", "BtnGetCoinDay7",
  // "_ParentBtnRecieve".
  static constexpr int kDays = 7;
  std::array<int, kDays> CoinDaiLy{250, 500, 1000, 1500, 2500, 4000, 5000};
  std::vector<engine::Ref<DailyBonus>> AllDailyBonus_;
  engine::Ref<engine::GameObject> PnlDaiLyBonus_;
  std::vector<engine::Ref<engine::GameObject>> ListAnimDaily_;
  engine::Ref<engine::GameObject> EffectCoinDaily_;
  std::string SpriteGift_ = "Sprites/Icon/Gift";
  engine::Ref<engine::GameObject> BtnRecieve, BtnX2Recieve, BtnX3Recieve, BtnX4Recieve, BtnGetCoinDay7;
  engine::Ref<engine::ui::UIGrid> ParentBtnRecieve_;
  engine::Ref<DailyBonus> btnDailyCurrent;
  // No bonus today, or today's has been taken (the deals wait for it).
  bool isClaimedDailyBonus = false;
  // Today's reward has been taken (a second tap gives nothing), and day 7's
  // extra coins.
  bool isTakenDaily = false, isTakenDay7Coins = false;

  void CreateDaily();
  void Recieve();
  void x2Recieve();
  void x3Recieve();
  void x4Recieve();
  void GetCoinDay7();
  void BackDaily();
  void PlayAnimDaily();
  void DelayUnactiveDaily(float time);
  // The day-7 kind and item of a new cycle: a random locked kind, its lowest
  // locked ID; Coin and 0 when everything is owned.
  static std::pair<DailyType, int> ChooseDay7Gift();

 private:
  engine::Task StartUp();
  engine::Task AutoPlay();
  void FillPictureLists();
  struct PreviewRefs;
  void ShowPreview(const PreviewRefs& p, ShopButton& button, int coin, int videos, const std::string& sprite,
                   const std::string& name, bool stickSizing);
  engine::TaskHandle centerTask_;
  static void DescribeDaily(engine::FieldTable<LevelCTL>& t);
  engine::Task DailyStartUp();
  engine::Task DelayUnactiveDailyTask(float time);
  engine::Task PlayAnimDailyLater();
  void TakeMultiplied(int countBonus, const char* placement, engine::Ref<engine::GameObject> button);
};
