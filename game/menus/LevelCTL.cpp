// The level controller's start-up and the map list: its buttons, the
// fly-in, selection, unlocks from rewards and the map suggestion.
#include "game/menus/LevelCTL.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/BtnProp.h"
#include "game/menus/BtnStickMan.h"
#include "game/menus/BtnVehicle.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/run/GamePlayCTL.h"
#include "game/timeservice/MyTime.h"
#include "game/util/HalvekDelay.h"

// Runs the map list from start-up to the start of a run. StartUp fills the picture lists first,
// then builds the map buttons and the shops, because the buttons look their pictures up in those
// lists. AllLevels_ holds the map buttons, and LevelButton finds them by ID for unlocking,
// suggesting and playing. A run starts through PlayMap or an accepted suggestion: both set
// BtnCurrentLevel_, open the game screen and then hand a map template to GamePlayCTL. Func
// supplies the catalog and the stored unlocks, and without it no list is built.
LevelCTL* LevelCTL::_instance = nullptr;

void LevelCTL::Describe(engine::FieldTable<LevelCTL>& t) {
  t.Field("_AutoPlayMap", &LevelCTL::AutoPlayMap_)
      .Field("_PrefabBtnLevel", &LevelCTL::PrefabBtnLevel_)
      .Field("_GirdParent", &LevelCTL::GirdParent_)
      .Field("_ParentPosi", &LevelCTL::ParentPosi_)
      .Field("scrollViewMap", &LevelCTL::scrollViewMap)
      .Field("_ImgMap", &LevelCTL::ImgMap_)
      .Field("_OffsetBtnLevel", &LevelCTL::OffsetBtnLevel_)
      .Field("_PnlSuggestMap", &LevelCTL::PnlSuggestMap_)
      .Field("_ImgMapSuggest", &LevelCTL::ImgMapSuggest_)
      .Field("_TxtNameMapSuggest", &LevelCTL::TxtNameMapSuggest_)
      .Field("_PrefabBtnVehicle", &LevelCTL::PrefabBtnVehicle_)
      .Field("_PrefabBtnProp", &LevelCTL::PrefabBtnProp_)
      .Field("_PrefabBtnStick", &LevelCTL::PrefabBtnStick_)
      .Field("_GridParentVehicle", &LevelCTL::GridParentVehicle_)
      .Field("_ParentProps", &LevelCTL::ParentProps_)
      .Field("_GirdParentStickShop", &LevelCTL::GirdParentStickShop_)
      .Field("_AllBtnProps", &LevelCTL::AllBtnProps_)
      .Field("_ScrollVehicle", &LevelCTL::ScrollVehicle_)
      .Field("_ScrollProp", &LevelCTL::ScrollProp_)
      .Field("_ScrollStick", &LevelCTL::ScrollStick_)
      .Field("_SpriteVehicle", &LevelCTL::SpriteVehicle_)
      .Field("_ListSpritePropShop", &LevelCTL::ListSpritePropShop_)
      .Field("_ListSpriteStickShop", &LevelCTL::ListSpriteStickShop_)
      .Field("_SpriteShowInShopVehicle", &LevelCTL::SpriteShowInShopVehicle_)
      .Field("_TxtNameVehicleInShop", &LevelCTL::TxtNameVehicleInShop_)
      .Field("_BtnBuyCoinVehicleShop", &LevelCTL::BtnBuyCoinVehicleShop_)
      .Field("_BtnBuyAdsVehicleShop", &LevelCTL::BtnBuyAdsVehicleShop_)
      .Field("_TxtCoinBuyVehicle", &LevelCTL::TxtCoinBuyVehicle_)
      .Field("_TxtWatchVideoBuyVehicle", &LevelCTL::TxtWatchVideoBuyVehicle_)
      .Field("_SpriteShowInShopProp", &LevelCTL::SpriteShowInShopProp_)
      .Field("_TxtNameProp", &LevelCTL::TxtNameProp_)
      .Field("_BtnBuyCoinPropShop", &LevelCTL::BtnBuyCoinPropShop_)
      .Field("_BtnBuyAdsPropShop", &LevelCTL::BtnBuyAdsPropShop_)
      .Field("_TxtCoinBuyProp", &LevelCTL::TxtCoinBuyProp_)
      .Field("_TxtWatchVideoBuyProp", &LevelCTL::TxtWatchVideoBuyProp_)
      .Field("_SpriteShowInShop", &LevelCTL::SpriteShowInShop_)
      .Field("_TxtNameStickInShop", &LevelCTL::TxtNameStickInShop_)
      .Field("_BtnBuyCoin", &LevelCTL::BtnBuyCoin_)
      .Field("_BtnBuyAds", &LevelCTL::BtnBuyAds_)
      .Field("_TxtCoinBuy", &LevelCTL::TxtCoinBuy_)
      .Field("_TxtWatchVideoBuy", &LevelCTL::TxtWatchVideoBuy_)
      .Field("_PnlSuggestReward", &LevelCTL::PnlSuggestReward_)
      .Field("_imgRewardSuggest", &LevelCTL::imgRewardSuggest_)
      .Field("_TxtNameRewardSuggest", &LevelCTL::TxtNameRewardSuggest_);
  // The daily bonus fields go into the same table, so one Describe call binds the keys of both
  // parts.
  DescribeDaily(t);
}

namespace {

void ClickSound() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

// "Hill Road" from "Sprites/Shop/Maps/Hill Road".
std::string_view LastPart(std::string_view path) {
  // A path without a slash is its own last part, so a bare name in a scene list can still match.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Paths found as .png go in before those found as .json. FindSprite takes the first match, so the
// .png wins when both carry the same name.
void FillFromFolder(std::vector<std::string>& list, const std::string& folder) {
  if (!list.empty()) return;
  list = engine::resources::ListFolder(folder, ".png");
  for (auto& path : engine::resources::ListFolder(folder, ".json")) list.push_back(path);
}

}  // namespace

void LevelCTL::Awake() { _instance = this; }

void LevelCTL::OnDestroy() {
  // Clears the pointer only while it is still this object's; a controller that has since taken
  // over stays registered.
  if (_instance == this) _instance = nullptr;
}

void LevelCTL::Start() {
  StartTask(StartUp(), "level-startup");
  StartTask(DailyStartUp(), "daily-startup");
  // One frame later, so that every controller of the scene has started.
  if (AutoPlayMap_ > 0) StartTask(AutoPlay(), "level-autoplay");
}

// There is no wait inside, so once it begins the map list and all three shops are built in one go.
// FillPictureLists has to stay ahead of the Create calls: CreateMap asks GetSprMap for each
// picture while it makes the buttons.
engine::Task LevelCTL::StartUp() {
  _instance = this;
  FillPictureLists();
  CreateMap();
  CreateProp();
  InstantiateStickShop();
  CreateVehicle();
  co_return;
}

engine::Task LevelCTL::AutoPlay() {
  // AutoPlayMap_ is read again after the wait, so setting it to 0 during that frame cancels the
  // automatic run.
  co_await engine::NextFrame();
  if (AutoPlayMap_ > 0) PlayMap(AutoPlayMap_);
}

void LevelCTL::FillPictureLists() {
  FillFromFolder(ImgMap_, "Sprites/Shop/Maps");
  FillFromFolder(SpriteVehicle_, "Sprites/Shop/Vehicles");
  FillFromFolder(ListSpritePropShop_, "Sprites/Shop/Props");
  FillFromFolder(ListSpriteStickShop_, "Sprites/Shop/Characters");
}

// The match is exact, including case: "Hill Road" finds "Sprites/Shop/Maps/Hill Road", "hill road"
// finds nothing and gives "".
std::string LevelCTL::FindSprite(const std::vector<std::string>& list, std::string_view name) {
  for (const auto& path : list)
    if (LastPart(path) == name) return path;
  return {};
}

void LevelCTL::ShowPicture(engine::ui::UISprite* img, const std::string& sprite, const std::string& what) {
  if (!img) return;
  img->SetSprite(sprite);
  // Without a picture a sprite widget would draw a flat rectangle.
  img->SetEnabled(!sprite.empty());
  if (sprite.empty()) {
    engine::Log::Warning(engine::Cat("LevelCTL: no picture for \"", what, "\""));
    return;
  }
  // Reached only with a picture set, since the native size comes from the sprite.
  img->MakePixelPerfect();
}

std::string LevelCTL::GetSprMap(std::string_view nameMap) const { return FindSprite(ImgMap_, nameMap); }

std::string LevelCTL::ItemName(const std::string& name) {
  const std::string key = "Name_" + name;
  const auto& table = GameLanguage::gameTexts();
  return table.Has(key) ? table.getText(key) : name;
}

// Measures the text at the base font, then scales the font by room over width. On a plate 200 wide
// the room is 200 - 2 * 16 = 168; text 210 wide at font 30 gives floor(30 * 168 / 210) = 24. The
// font is not reduced below 12 to fit, so very long text may still run over.
void LevelCTL::SetFittedText(engine::ui::UILabel* label, const std::string& text, float& baseFont) {
  if (!label) return;
  constexpr float kMargin = 16;
  // The first call stores the label's own size, and later calls start from it again. Without this,
  // a long name would leave the font small for the shorter name that follows.
  if (baseFont <= 0) baseFont = label->fontSize;
  label->fontSize = baseFont;
  label->SetText(text);
  engine::GameObject* parent = label->gameObject().Parent();
  const auto* plate = parent ? parent->GetComponent<engine::ui::UISprite>() : nullptr;
  // Only the direct parent counts as the plate. With no sprite there the text keeps its base size.
  if (!plate) return;
  const float room = plate->size.x - 2 * kMargin;
  if (room <= 0) return;
  // Glyph sizes round, so the proportional guess may still be a little wide:
  // step down from it until the text fits.
  const float width = label->PrintedSize().x;
  if (width <= room) return;
  constexpr float kSmallest = 12;
  label->fontSize = std::max(kSmallest, std::floor(baseFont * room / width));
  while (label->fontSize > kSmallest && label->PrintedSize().x > room) label->fontSize -= 1;
}

// Each reference is resolved before use, so buttons that no longer exist are passed over.
void LevelCTL::RefreshNames() {
  for (const auto& ref : AllLevels_)
    if (BtnLevel* b = ref.Get()) b->ShowName();
  for (const auto& ref : AllBtnVehicle_)
    if (ShopButton* b = ref.Get()) b->ShowName();
  for (const auto& ref : AllBtnProps_)
    if (ShopButton* b = ref.Get()) b->ShowName();
  for (const auto& ref : AllBtnStick_)
    if (ShopButton* b = ref.Get()) b->ShowName();
}

// For example, a stored -2 is logged and returned as 0. Only the returned value is corrected; the
// store is not written.
int LevelCTL::SafeVideoCount(int stored, const char* key, int id) {
  if (stored >= 0) return stored;
  engine::Log::Warning(engine::Cat(key, id, " holds ", stored, " videos; it reads as 0"));
  return 0;
}

// ---------------------------------------------------------------- map list

void LevelCTL::CreateMap() {
  engine::Log::Info("Init Map");
  AllLevels_.clear();
  Func* func = Func::_instance;
  BtnLevel* prefab = PrefabBtnLevel_.Get();
  engine::GameObject* parent = GirdParent_.Get();
  if (!func || !prefab || !parent) {
    // A missing parent alone is not logged: a scene may have no map list, and PlayMap can still
    // open maps there.
    if (!func || !prefab)
      engine::Log::Warning("LevelCTL: no map button template or progress store; no map list");
    return;
  }
  const int count = func->AllMapCount_();
  WarnUnknownIds(func->MapUnLock(), 1, count, "MapUnLock");
  // One mark per map: marks the scene did not place are added to its grid.
  engine::GameObject* marks = ParentPosi_.Get();
  if (marks) {
    // Child 0 marks map 1, child 1 marks map 2, and so on. With three marks in the scene and five
    // maps, "Mark4" and "Mark5" are added.
    while (static_cast<int>(marks->Children().size()) < count)
      world().CreateObject("Mark" + std::to_string(marks->Children().size() + 1), marks);
    // The grid is laid out before the loop below, which copies the marks' positions into the
    // buttons.
    if (auto* grid = marks->GetComponent<engine::ui::UIGrid>()) grid->Reposition();
  }
  // A map missing from the catalog leaves its mark empty and adds nothing to AllLevels_. After
  // such a gap an index in the list no longer equals ID - 1, so look buttons up with LevelButton.
  for (int id = 1; id <= count; ++id) {
    const engine::Json* record = func->NodeMap(id);
    if (!record) {
      engine::Log::Warning(engine::Cat("Map ", id, " is not in the map catalog; it gets no button"));
      continue;
    }
    BtnLevel* button = world().Instantiate(*prefab, parent);
    if (!button) continue;
    button->gameObject().SetName("Map" + std::to_string(id));
    button->gameObject().SetActive(true);
    const std::string name = record->value("LevelName", std::string());
    // A missing price reads as 0 and a negative one is raised to 0.
    const int coin = std::max(0, record->value("Coin", 0));
    button->SetLevel(id, name, coin, GetSprMap(name));
    AllLevels_.push_back(button);
    if (marks && id - 1 < static_cast<int>(marks->Children().size())) {
      engine::Transform& t = button->gameObject().transform();
      // Marks and buttons hang under different parents, so the mark's world position is copied
      // first. The offset is then added in the button's local units.
      t.SetPosition(marks->Children()[id - 1]->transform().Position());
      t.SetLocalPosition(t.LocalPosition() + engine::Vec3(OffsetBtnLevel_, 0));
    }
  }
  parent->SetActive(true);
  // Reset last, when the buttons are in place and their parent is active.
  if (auto* scroll = scrollViewMap.Get()) scroll->ResetPosition();
}

void LevelCTL::AnimShowBtnLevelMap() {
  // The delayed step holds a reference and tests it, because the scroll view may be destroyed
  // within the 0.2 s.
  engine::Ref<engine::ui::UIScrollView> scroll = scrollViewMap;
  StartTask(Corvane::Delay::HalvekDelay::wait(0.2f,
                                              [scroll] {
                                                if (scroll) scroll->ResetPosition();
                                              }),
            "map-scroll-reset");
  // The delay follows the index: the first button starts at 0 s, the fifth at 4 * 0.05 = 0.2 s. An
  // empty reference still uses up its slot.
  for (std::size_t i = 0; i < AllLevels_.size(); ++i)
    if (BtnLevel* b = AllLevels_[i].Get()) b->AnimShowMap(static_cast<float>(i) * 0.05f);
}

void LevelCTL::ClickShowLevel(BtnLevel* btnLevel) {
  BtnLevel* previous = BtnCurrentLevel_.Get();
  // Tapping the button that is already current collapses nothing here. The new button is recorded
  // after the collapse, so it stands whatever ClickShowMap does to the record.
  if (previous && previous != btnLevel && previous->Expanded()) previous->ClickShowMap();
  BtnCurrentLevel_ = btnLevel;
}

void LevelCTL::CenterOn(BtnLevel& button) {
  engine::ui::UIScrollView* scroll = scrollViewMap.Get();
  if (!scroll) return;
  auto* center = scroll->gameObject().GetComponentInChildren<engine::ui::UICenterOnChild>(true);
  // Without a centring component the scroll view is moved directly, and there is nothing to switch
  // off afterwards.
  if (!center) {
    scroll->CenterOn(button.gameObject().transform());
    return;
  }
  // Centred while the list settles, then free to scroll again.
  center->SetEnabled(true);
  center->CenterOn(&button.gameObject().transform());
  engine::Ref<engine::ui::UICenterOnChild> ref(center);
  // The timer of an earlier selection must be stopped. If a second button were chosen 0.06 s after
  // the first, the old timer would end the centring after only 0.04 s.
  StopTask(centerTask_);
  centerTask_ = StartTask(Corvane::Delay::HalvekDelay::wait(0.1f,
                                                            [ref] {
                                                              if (ref) ref->SetEnabled(false);
                                                            }),
                          "map-center");
}

BtnLevel* LevelCTL::LevelButton(int id) const {
  for (const auto& ref : AllLevels_)
    if (BtnLevel* b = ref.Get(); b && b->ID == id) return b;
  return nullptr;
}

void LevelCTL::UnLockMapWithID(int ID) {
  Func* func = Func::_instance;
  if (!func) return;
  if (!func->NodeMap(ID)) {
    engine::Log::Warning(engine::Cat("LevelCTL: map ", ID, " is not in the map catalog; nothing unlocked"));
    return;
  }
  // The list is changed as a copy and takes effect through SetMapUnLock. The unlock is stored
  // before the button is updated, so it holds even when the map has no button.
  std::vector<int> list = func->MapUnLock();
  list.push_back(ID);
  func->SetMapUnLock(list);
  if (BtnLevel* b = LevelButton(ID)) b->Unlock();
}

void LevelCTL::SetSuggestMap() {
  Func* func = Func::_instance;
  if (!func) return;
  const std::vector<int> unlocked = func->MapUnLock();
  std::vector<int> locked;
  // Collects every ID from 1 to the map count that is not stored as unlocked: with four maps and 1
  // and 3 unlocked, the choice is between 2 and 4.
  for (int id = 1; id <= func->AllMapCount_(); ++id)
    if (std::find(unlocked.begin(), unlocked.end(), id) == unlocked.end()) locked.push_back(id);
  if (locked.empty()) return;
  if (auto* panel = PnlSuggestMap_.Get()) panel->SetActive(true);
  const int id = locked[engine::Random::Range(0, static_cast<int>(locked.size()))];
  // Kept for PlayNowSuggest, which uses it to find the map's button.
  IdMapSuggest_ = id;
  const engine::Json* record = func->NodeMap(id);
  if (!record) engine::Log::Warning(engine::Cat("Map ", id, " is not in the map catalog"));
  const std::string name = record ? record->value("LevelName", std::string()) : "";
  ShowPicture(ImgMapSuggest_.Get(), GetSprMap(name), name);
  if (auto* label = TxtNameMapSuggest_.Get()) label->SetText(ItemName(name));
  // The template is loaded while the suggestion is shown, so accepting it needs no load. A map
  // without a name gets none.
  ThisMapSuggest = name.empty() ? nullptr : LoadMapTemplate(id, name);
}

void LevelCTL::PlayNowSuggest() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  // The reward callback may run after this controller is gone, so it holds a reference and gives
  // up when that is empty.
  engine::Ref<LevelCTL> self(this);
  menu->RewardAds("mapsuggest_reward", [self] {
    LevelCTL* level = self.Get();
    if (!level) return;
    if (auto* panel = level->PnlSuggestMap_.Get()) panel->SetActive(false);
    // The run reports the suggested map as its level.
    if (BtnLevel* b = level->LevelButton(level->IdMapSuggest_)) level->BtnCurrentLevel_ = b;
    if (MainMenuCTL::_instance) MainMenuCTL::_instance->ShowGamePlay();
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->CreMap_(level->ThisMapSuggest, true);
    MenuServices::Get().HideNative();
  });
  ClickSound();
}

void LevelCTL::Later() {
  if (auto* panel = PnlSuggestMap_.Get()) panel->SetActive(false);
  if (GamePlayCTL* gp = GamePlayCTL::_instance) {
    gp->countSuggestEndGame = 0;
    gp->countSuggestBackMenu = 0;
  }
  ClickSound();
}

// ---------------------------------------------------------------- playing by ID

Map* LevelCTL::LoadMapTemplate(int id, const std::string& name) {
  // This function is static and has no object to ask for its world, so it uses the current one. No
  // world is handled like a missing template.
  engine::World* world = engine::World::Current();
  engine::GameObject* root = world ? engine::templates::Load(*world, "Level/" + name) : nullptr;
  Map* map = root ? root->GetComponent<Map>() : nullptr;
  if (!map) {
    engine::Log::Warning(engine::Cat("Map ", name, " has no map object under Level/"));
    return nullptr;
  }
  // The ID is written on the loaded template itself, so whoever uses the returned map reads the
  // catalog's number.
  map->ID = id;
  return map;
}

Map* LevelCTL::MapTemplate(int id) {
  const engine::Json* record = Func::_instance ? Func::_instance->NodeMap(id) : nullptr;
  // The type is checked before get, which throws when the value is not a string.
  if (!record || !record->contains("LevelName") || !(*record)["LevelName"].is_string()) {
    engine::Log::Warning(engine::Cat("Map ", id, " is not in the map catalog"));
    return nullptr;
  }
  return LoadMapTemplate(id, (*record)["LevelName"].get<std::string>());
}

bool LevelCTL::PlayMap(int id, bool isTestMap) {
  BtnLevel* button = LevelButton(id);
  // A listed map uses its button's map; any other ID goes through the catalog. Failure returns
  // before the current button or the screen has changed.
  Map* map = button ? button->ThisMap() : MapTemplate(id);
  if (!map) return false;
  if (!button) {
    // No map list (a scene without one): a hidden button carries the level.
    button = BtnCurrentLevel_.Get();
    // The current button is reused only if it is not one of the list's, whose ID must not be
    // overwritten. Without a list, playing map 3 creates a button; playing map 5 next finds no
    // listed button for 3 and gives the same one ID 5.
    if (!button || LevelButton(button->ID)) {
      engine::GameObject* o = world().CreateObject("BtnLevel", &gameObject());
      button = o->AddComponent<BtnLevel>();
    }
    button->ID = id;
    button->ThisMap_ = map;
  }
  BtnCurrentLevel_ = button;
  // With a menu, the menu opens the game screen; without one, the run is started directly. The map
  // is created after either step.
  if (MainMenuCTL::_instance)
    MainMenuCTL::_instance->ShowGamePlay();
  else if (GamePlayCTL::_instance)
    GamePlayCTL::_instance->StartGame();
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->CreMap_(map, isTestMap);
  return true;
}

// The messages let scene buttons call these methods by name, so renaming a method also means
// changing the scene data that names it.
TW_REGISTER_COMPONENT(LevelCTL)
TW_UI_MESSAGE(LevelCTL, PlayNowSuggest)
TW_UI_MESSAGE(LevelCTL, Later)
TW_UI_MESSAGE(LevelCTL, SuggestRewardBtn)
TW_UI_MESSAGE(LevelCTL, LaterReward)
