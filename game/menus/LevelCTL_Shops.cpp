// The level controller's item shops: building the vehicle, prop and
// character shops, their previews, unlocks from rewards, the vehicle
// suggestion and the quick switches of the capture panel.
#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/BtnProp.h"
#include "game/menus/BtnStickMan.h"
#include "game/menus/BtnVehicle.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"
#include "game/util/HalvekDelay.h"

// Raw pointers resolved for a single ShowPreview call and not kept after it. Any of them may be
// null. The SetBuy overloads fill them by position, and as neighbours share a type, swapping two
// of them would still compile.
struct LevelCTL::PreviewRefs {
  engine::ui::UISprite* picture;
  engine::ui::UILabel* name;
  engine::GameObject *buyCoin, *buyAds;
  engine::ui::UILabel *coinLabel, *videoLabel;
};

namespace {

void ClickSound() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

// The catalog record's fields the shops read.
struct Item {
  std::string name;
  int coin = 0, ads = 0;
};
// A missing name becomes an empty string and a missing price 0; negative prices are raised to 0.
// The name's key is a parameter because each catalog calls it differently.
Item ReadItem(const engine::Json& record, const char* nameField) {
  Item item;
  item.name = record.value(nameField, std::string());
  item.coin = std::max(0, record.value("Coin", 0));
  item.ads = std::max(0, record.value("Ads", 0));
  return item;
}

void ShowControl(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

// One pair of buy buttons serves a whole shop. Pointing their messages at the selected item's
// object is what makes a press buy that item and not the one selected before.
void Retarget(engine::GameObject* control, engine::GameObject& target) {
  if (!control) return;
  for (auto* m : control->GetComponents<engine::ui::UIButtonMessage>()) m->target = &target;
}

// The parent is made active and the grid enabled before the grid places its children.
void LayOut(engine::GameObject* parent) {
  if (!parent) return;
  parent->SetActive(true);
  if (auto* grid = parent->GetComponent<engine::ui::UIGrid>()) {
    grid->SetEnabled(true);
    grid->Reposition();
  }
}

void RestartFades(const std::vector<engine::Ref<engine::ui::TweenAlpha>>& tweens) {
  for (const auto& ref : tweens)
    if (engine::ui::TweenAlpha* t = ref.Get()) {
      t->ResetToBeginning();
      t->PlayForward();
    }
}

// Switches the fade off at creation and collects it in the list; RestartFades plays the list when
// the shop is opened. A button without a fade tween is left out.
void KeepFade(ShopButton& button, float delay, std::vector<engine::Ref<engine::ui::TweenAlpha>>& out) {
  engine::ui::TweenAlpha* tween = button.FadeTween();
  if (!tween) return;
  tween->SetEnabled(false);
  tween->SetDelay(delay);
  out.push_back(tween);
}

// "3 more videos", from the language tables.
std::string VideosText(int count) {
  std::string text = GameLanguage::getText(count == 1 ? "MoreVideo" : "MoreVideos");
  const std::size_t at = text.find("{0}");
  // Only the first placeholder is replaced, and 3 is its length in characters. A translation
  // without a placeholder is shown unchanged.
  if (at != std::string::npos) text.replace(at, 3, std::to_string(count));
  return text;
}

}  // namespace

// ---------------------------------------------------------------- building

// A stored unlock list may hold IDs that no catalog entry has (an older
// version, a damaged store): they unlock nothing; each is logged once.
void LevelCTL::WarnUnknownIds(const std::vector<int>& stored, int first, int last, const char* key) {
  std::set<int> reported;
  // Both bounds are inclusive. For an empty catalog counted from 0 the range is 0 to -1, so every
  // stored ID is reported.
  for (int id : stored)
    if ((id < first || id > last) && reported.insert(id).second)
      engine::Log::Warning(engine::Cat(key, " holds ", id, ", which no catalog entry has; it is ignored"));
}

void LevelCTL::CreateVehicle() {
  // The lists are emptied before the checks, so a build that cannot start leaves no old references
  // behind. Nothing here destroys button objects that an earlier call put under the parent.
  AllBtnVehicle_.clear();
  AllBtnVehicleTwa_.clear();
  Func* func = Func::_instance;
  BtnVehicle* prefab = PrefabBtnVehicle_.Get();
  engine::GameObject* parent = GridParentVehicle_.Get();
  if (!func || !prefab || !parent) return;
  const int count = func->AllVehicleCount_();
  WarnUnknownIds(func->VehicleUnLock(), 0, count - 1, "VehicleUnLock");
  // Vehicle IDs run from 0 to count - 1. A skipped record leaves no slot in the list: with IDs 0,
  // 1 and 3 present, vehicle 3 sits at index 2. Look buttons up by ID, as VehicleButton does, not
  // by index.
  for (int id = 0; id < count; ++id) {
    const engine::Json* record = func->NodeVehicleShop(id);
    if (!record) {
      engine::Log::Warning(engine::Cat("Vehicle ", id, " is not in the vehicle catalog; it gets no button"));
      continue;
    }
    BtnVehicle* button = world().Instantiate(*prefab, parent);
    if (!button) continue;
    button->gameObject().SetName("Vehicle" + std::to_string(id));
    button->gameObject().SetActive(true);
    const Item item = ReadItem(*record, "NameVehicle");
    button->SetBtnVehicle(id, GetSprVehicle(item.name), item.name, item.coin, item.ads);
    AllBtnVehicle_.push_back(button);
    // The delay grows with the ID so that the buttons fade in one after another: 0.2 seconds for
    // ID 0, 0.7 for ID 5.
    KeepFade(*button, static_cast<float>(id) / 10.f + 0.2f, AllBtnVehicleTwa_);
  }
  LayOut(parent);
}

void LevelCTL::CreateProp() {
  // Unlike the other two shops, the button list is not cleared here, because its size is still
  // needed to decide the count below.
  AllBtnPropTwa_.clear();
  Func* func = Func::_instance;
  BtnProp* prefab = PrefabBtnProp_.Get();
  engine::GameObject* parent = ParentProps_.Get();
  if (!func || !prefab || !parent) return;
  // The scene may fix the shop's size by its list; else every prop of the catalog.
  const int count = AllBtnProps_.empty() ? func->AllPropCount_() : static_cast<int>(AllBtnProps_.size());
  // Every slot is emptied but the size is kept, so a prop's index equals its ID and a prop without
  // a record leaves an empty slot. Code that walks this list must expect empty references.
  AllBtnProps_.assign(static_cast<std::size_t>(count), {});
  WarnUnknownIds(func->PropUnLock(), 0, count - 1, "PropUnLock");
  for (int id = 0; id < count; ++id) {
    const engine::Json* record = func->NodeProp(id);
    if (!record) {
      engine::Log::Warning(engine::Cat("Prop ", id, " is not in the prop catalog; it gets no button"));
      continue;
    }
    BtnProp* button = world().Instantiate(*prefab, parent);
    if (!button) continue;
    button->gameObject().SetName("Prop" + std::to_string(id));
    button->gameObject().SetActive(true);
    const Item item = ReadItem(*record, "Name");
    button->SetBtnProp(id, GetSprProp(item.name), item.name, item.coin, item.ads);
    AllBtnProps_[static_cast<std::size_t>(id)] = button;
    KeepFade(*button, static_cast<float>(id) / 10.f + 0.2f, AllBtnPropTwa_);
  }
  LayOut(parent);
}

void LevelCTL::InstantiateStickShop() {
  AllBtnStick_.clear();
  AllBtnStickTwa_.clear();
  Func* func = Func::_instance;
  BtnStickMan* prefab = PrefabBtnStick_.Get();
  engine::GameObject* parent = GirdParentStickShop_.Get();
  if (!func || !prefab || !parent) return;
  const int count = func->AllStickShopCount_();
  WarnUnknownIds(func->StickUnLock(), 1, count, "StickUnLock");
  // Character IDs start at 1 and include count, unlike vehicles and props. The fade delay uses id
  // - 1 so that the first character also starts at 0.2 seconds.
  for (int id = 1; id <= count; ++id) {
    const engine::Json* record = func->NodeStickShop(id);
    if (!record) {
      engine::Log::Warning(
          engine::Cat("Character ", id, " is not in the character catalog; it gets no button"));
      continue;
    }
    BtnStickMan* button = world().Instantiate(*prefab, parent);
    if (!button) continue;
    button->gameObject().SetName("Stick" + std::to_string(id));
    button->gameObject().SetActive(true);
    const Item item = ReadItem(*record, "NameDoll");
    button->SetStick(id, item.name, GetSprStick(item.name), item.coin, item.ads);
    AllBtnStick_.push_back(button);
    KeepFade(*button, static_cast<float>(id - 1) / 10.f + 0.2f, AllBtnStickTwa_);
  }
  LayOut(parent);
}

// ---------------------------------------------------------------- opening a shop

void LevelCTL::ResetPosiScroll() {
  // Resets all three shops' scroll views, whichever is open, so each opening method can share it.
  for (auto* scroll : {ScrollVehicle_.Get(), ScrollProp_.Get(), ScrollStick_.Get()})
    if (scroll) scroll->ResetPosition();
}

// Opens the shop on something to buy: scrolling returns to the start after a short delay, the
// fades replay, and the first locked vehicle in list order is selected. When everything is
// unlocked, no selection is made and the preview stays as it was.
void LevelCTL::CheckShowNextBuyVehicle() {
  engine::Ref<LevelCTL> self(this);
  StartTask(Corvane::Delay::HalvekDelay::wait(0.2f,
                                              [self] {
                                                // The task can finish after the controller is gone,
                                                // so the reference is tested before use.
                                                if (self) self->ResetPosiScroll();
                                              }),
            "shop-scroll-reset");
  RestartFades(AllBtnVehicleTwa_);
  for (const auto& ref : AllBtnVehicle_)
    if (BtnVehicle* b = ref.Get(); b && !b->IsUnlocked()) {
      b->SetPoseString();
      return;
    }
}

void LevelCTL::CheckShowNextBuyProp() {
  engine::Ref<LevelCTL> self(this);
  StartTask(Corvane::Delay::HalvekDelay::wait(0.2f,
                                              [self] {
                                                if (self) self->ResetPosiScroll();
                                              }),
            "shop-scroll-reset");
  RestartFades(AllBtnPropTwa_);
  // The null test matters here, since a prop without a catalog record keeps an empty slot in this
  // list.
  for (const auto& ref : AllBtnProps_)
    if (BtnProp* b = ref.Get(); b && !b->IsUnlocked()) {
      b->Click();
      return;
    }
}

void LevelCTL::CheckShowNextBuyStick() {
  engine::Ref<LevelCTL> self(this);
  StartTask(Corvane::Delay::HalvekDelay::wait(0.2f,
                                              [self] {
                                                if (self) self->ResetPosiScroll();
                                              }),
            "shop-scroll-reset");
  RestartFades(AllBtnStickTwa_);
  // Buttons are stored in rising ID order, so this finds the locked character with the lowest ID
  // that has a button.
  for (const auto& ref : AllBtnStick_)
    if (BtnStickMan* b = ref.Get(); b && !b->IsUnlocked()) {
      b->SetClick();
      return;
    }
}

// ---------------------------------------------------------------- previews

void LevelCTL::ShowPreview(const PreviewRefs& p, ShopButton& button, int coin, int videos,
                           const std::string& sprite, const std::string& name, bool stickSizing) {
  // An unlocked item hides both buy buttons and shows its picture in full colour. A locked one
  // shows them and draws the picture in black at 80/255, about 31 percent opacity, as a
  // silhouette.
  if (button.IsUnlocked()) {
    ShowControl(p.buyCoin, false);
    ShowControl(p.buyAds, false);
    if (p.picture) p.picture->color = engine::Color::White();
  } else {
    // Retargeted before being shown, so a visible buy button already belongs to this item.
    Retarget(p.buyCoin, button.gameObject());
    Retarget(p.buyAds, button.gameObject());
    ShowControl(p.buyCoin, true);
    // An item with no videos to watch can be bought with coins only. The coin button is shown for
    // every locked item, even at price 0.
    ShowControl(p.buyAds, videos != 0);
    if (p.coinLabel) p.coinLabel->SetText(std::to_string(coin));
    if (p.videoLabel) p.videoLabel->SetText(VideosText(videos));
    if (p.picture) p.picture->color = {0, 0, 0, 80.f / 255.f};
  }
  if (engine::ui::UISprite* img = p.picture) {
    ShowPicture(img, sprite, name);
    // Without a sprite there is no picture size to fit, so the widget's size is left alone.
    if (!sprite.empty()) {
      const engine::Vec2 native = img->size;
      if (stickSizing) {
        if (img->size.x > 0) {
          // The height is scaled first because the factor needs the old width. Characters are
          // brought to one fixed width, up or down: at half that width, both sides double. The
          // test above avoids a division by zero.
          img->size.y *= kPreviewStickWidth / img->size.x;
          img->size.x = kPreviewStickWidth;
        }
      } else {
        if (img->size.y > kPreviewMaxHeight) {
          img->size.x *= kPreviewMaxHeight / img->size.y;
          img->size.y = kPreviewMaxHeight;
        }
        if (native.x > kPreviewMaxWidth && img->size.x > 0) {
          img->size.y *= kPreviewMaxWidth / img->size.x;
          img->size.x = kPreviewMaxWidth;
        }
      }
    }
  }
  // The raw catalog name was used to find the picture; the label gets the text that ItemName makes
  // of it.
  if (p.name) p.name->SetText(ItemName(name));
}

void LevelCTL::SetBuy(BtnVehicle& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
                      const std::string& name) {
  // The braces fill PreviewRefs in its declared order: picture, name, coin button, ads button,
  // coin label, video label. The final false selects fitting by maximum size instead of the fixed
  // character width.
  ShowPreview({SpriteShowInShopVehicle_.Get(), TxtNameVehicleInShop_.Get(), BtnBuyCoinVehicleShop_.Get(),
               BtnBuyAdsVehicleShop_.Get(), TxtCoinBuyVehicle_.Get(), TxtWatchVideoBuyVehicle_.Get()},
              button, CoinBuy, WatchVideoBuy, sprite, name, false);
}

void LevelCTL::SetBuy(BtnProp& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
                      const std::string& name) {
  ShowPreview({SpriteShowInShopProp_.Get(), TxtNameProp_.Get(), BtnBuyCoinPropShop_.Get(),
               BtnBuyAdsPropShop_.Get(), TxtCoinBuyProp_.Get(), TxtWatchVideoBuyProp_.Get()},
              button, CoinBuy, WatchVideoBuy, sprite, name, false);
}

void LevelCTL::SetBuy(BtnStickMan& button, int CoinBuy, int WatchVideoBuy, const std::string& sprite,
                      const std::string& name) {
  // The final true selects the fixed-width sizing used for characters.
  ShowPreview({SpriteShowInShop_.Get(), TxtNameStickInShop_.Get(), BtnBuyCoin_.Get(), BtnBuyAds_.Get(),
               TxtCoinBuy_.Get(), TxtWatchVideoBuy_.Get()},
              button, CoinBuy, WatchVideoBuy, sprite, name, true);
  LayOut(GirdParentStickShop_.Get());
}

// ---------------------------------------------------------------- unlocks from rewards

void LevelCTL::UnLockVehicleWithID(int ID) {
  Func* func = Func::_instance;
  if (!func) return;
  // The catalog is checked before anything is stored, so this method cannot add an ID that
  // WarnUnknownIds would later report.
  if (!func->NodeVehicleShop(ID)) {
    engine::Log::Warning(
        engine::Cat("LevelCTL: vehicle ", ID, " is not in the vehicle catalog; nothing unlocked"));
    return;
  }
  std::vector<int> list = func->VehicleUnLock();
  // Added without looking for an earlier entry, so an ID may occur twice. Readers must test for
  // membership and not rely on the list's length.
  list.push_back(ID);
  func->SetVehicleUnLock(list);
  // The button may be missing when the shop has not been built. The unlock is already stored by
  // then, so only the lock picture is left untouched.
  if (BtnVehicle* b = VehicleButton(ID)) b->HideLock();
}

void LevelCTL::UnLockPropWithID(int ID) {
  Func* func = Func::_instance;
  if (!func) return;
  if (!func->NodeProp(ID)) {
    engine::Log::Warning(engine::Cat("LevelCTL: prop ", ID, " is not in the prop catalog; nothing unlocked"));
    return;
  }
  std::vector<int> list = func->PropUnLock();
  list.push_back(ID);
  func->SetPropUnLock(list);
  // Only the button's look changes here; the preview beside it is not redrawn.
  if (BtnProp* b = PropButton(ID)) b->HideLock();
}

void LevelCTL::UnLockStickShopWithID(int ID) {
  Func* func = Func::_instance;
  if (!func) return;
  if (!func->NodeStickShop(ID)) {
    engine::Log::Warning(
        engine::Cat("LevelCTL: character ", ID, " is not in the character catalog; nothing unlocked"));
    return;
  }
  std::vector<int> list = func->StickUnLock();
  list.push_back(ID);
  func->SetStickUnLock(list);
  // HideUnLock is the character button's counterpart to HideLock on the other two kinds.
  if (BtnStickMan* b = StickButton(ID)) b->HideUnLock();
}

// ---------------------------------------------------------------- vehicle suggestion

void LevelCTL::SetSuggestReward() {
  Func* func = Func::_instance;
  if (!func) return;
  const std::vector<int> unlocked = func->VehicleUnLock();
  std::vector<int> locked;
  // Starts at 1, so vehicle 0 is never suggested. Membership is tested per ID, which makes
  // repeated entries in the unlock list harmless.
  for (int id = 1; id < func->AllVehicleCount_(); ++id)
    if (std::find(unlocked.begin(), unlocked.end(), id) == unlocked.end()) locked.push_back(id);
  // With every vehicle unlocked the panel stays closed, and idReward and nameReward keep their
  // earlier values.
  if (locked.empty()) return;
  if (auto* panel = PnlSuggestReward_.Get()) panel->SetActive(true);
  // The upper bound is the list's size and must be exclusive for the index to be valid: three
  // locked vehicles give index 0, 1 or 2.
  idReward = locked[engine::Random::Range(0, static_cast<int>(locked.size()))];
  const engine::Json* record = func->NodeVehicleShop(idReward);
  if (!record) engine::Log::Warning(engine::Cat("Vehicle ", idReward, " is not in the vehicle catalog"));
  // A number inside the catalog's range may still have no record. The name then becomes empty, and
  // the label and picture are set from that.
  nameReward = record ? record->value("NameVehicle", std::string()) : "";
  if (auto* label = TxtNameRewardSuggest_.Get()) label->SetText(ItemName(nameReward));
  ShowPicture(imgRewardSuggest_.Get(), GetSprVehicle(nameReward), nameReward);
}

void LevelCTL::SuggestRewardBtn() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  engine::Ref<LevelCTL> self(this);
  // The trial is given in the callback, which reads idReward and nameReward at that moment. They
  // must therefore keep the suggested vehicle until the video has ended.
  menu->RewardAds("suggest_reward", [self] {
    LevelCTL* level = self.Get();
    if (!level) return;
    if (auto* panel = level->PnlSuggestReward_.Get()) panel->SetActive(false);
    engine::Log::Info(engine::Cat("ID Vehicle : ", level->idReward));
    if (GamePlayCTL* gp = GamePlayCTL::_instance) {
      gp->SetPoseWhenSelectNewVehicle(level->idReward, level->nameReward, false, true);
      gp->TrialVehicle_ = level->idReward;  // for this run only: not bought
      gp->countSuggestReward = 0;
    }
  });
  ClickSound();
}

void LevelCTL::LaterReward() {
  if (auto* panel = PnlSuggestReward_.Get()) panel->SetActive(false);
  // Declining resets the counter just as accepting does, so both answers start the count towards
  // the next suggestion afresh.
  if (GamePlayCTL* gp = GamePlayCTL::_instance) gp->countSuggestReward = 0;
  ClickSound();
}

// ---------------------------------------------------------------- quick switches

void LevelCTL::NextVehicle() {
  if (AllBtnVehicle_.empty()) return;
  const int current = GamePlayCTL::_instance ? GamePlayCTL::_instance->GetIdVehicle() : 0;
  // Stays 0 if no button has the current ID, so the switch then goes to the first vehicle.
  std::size_t next = 0;
  for (std::size_t i = 0; i < AllBtnVehicle_.size(); ++i)
    if (BtnVehicle* b = AllBtnVehicle_[i].Get(); b && b->ID == current)
      next = (i + 1) % AllBtnVehicle_.size();
  if (BtnVehicle* b = AllBtnVehicle_[next].Get()) b->SetPoseString();
}

void LevelCTL::NextCharacter() {
  if (AllBtnStick_.empty() || !Func::_instance) return;
  const int current = static_cast<int>(Func::_instance->StickManCurrent());
  engine::Log::Info(engine::Cat("index: ", current));
  // The character one higher sits at index `current`; past the end, the first.
  const std::size_t index =
      current >= 0 && current < static_cast<int>(AllBtnStick_.size()) ? static_cast<std::size_t>(current) : 0;
  if (BtnStickMan* b = AllBtnStick_[index].Get()) b->ChangeStick();
}

// ---------------------------------------------------------------- look-ups

std::string LevelCTL::GetSprVehicle(std::string_view nameVehicle) const {
  // The catalog name is the search key, so a sprite list has to match the catalog's names and not
  // the displayed ones.
  return FindSprite(SpriteVehicle_, nameVehicle);
}
std::string LevelCTL::GetSprProp(std::string_view nameProp) const {
  return FindSprite(ListSpritePropShop_, nameProp);
}
std::string LevelCTL::GetSprStick(std::string_view nameStick) const {
  return FindSprite(ListSpriteStickShop_, nameStick);
}

// Searches by ID because gaps in the catalog shift the list's indexes. Gives null when the shop is
// not built or the vehicle has no button.
BtnVehicle* LevelCTL::VehicleButton(int id) const {
  for (const auto& ref : AllBtnVehicle_)
    if (BtnVehicle* b = ref.Get(); b && b->ID == id) return b;
  return nullptr;
}
BtnProp* LevelCTL::PropButton(int id) const {
  // Index and ID agree in this list, but searching also copes with an ID outside it and with empty
  // slots.
  for (const auto& ref : AllBtnProps_)
    if (BtnProp* b = ref.Get(); b && b->ID == id) return b;
  return nullptr;
}
BtnStickMan* LevelCTL::StickButton(int id) const {
  for (const auto& ref : AllBtnStick_)
    if (BtnStickMan* b = ref.Get(); b && b->ID == id) return b;
  return nullptr;
}
