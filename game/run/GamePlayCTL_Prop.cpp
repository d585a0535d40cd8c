// Prop placement's side of the run controller: the placement mode with its
// camera overview, the prop shop opened from a tapped holder, and the chosen
// prop put on that holder.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UIMessage.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/props/Map.h"
#include "game/props/PropHolder.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/CameraFl.h"
#include "game/run/GamePlayCTL.h"

namespace {

// Switches the run screen into prop placement and back, and routes a holder's tap through the shop
// to a placed prop. ClickPropBt saves the camera's zoom, starts the glide to the map's prop view
// and shows the holders' markers; DoneProp undoes this from the saved values, so it relies on
// ClickPropBt having run first. In between, GetPosiSetProp remembers the tapped holder in
// PropCurrent_ and CrePop_ hands it the chosen prop. Both camera glides share lerpTask_.
constexpr float kGlideSeconds = 0.75f, kBackSeconds = 1.f;

void Shown(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

void ClickSound() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

// The holder's marker shows while props are placed.
void ShowHolders(const std::vector<PropHolder*>& holders, bool shown) {
  // Only the children are switched, so the holder's own object keeps its active state.
  for (PropHolder* h : holders)
    if (h && !h->IsDestroyed())
      for (const auto& child : h->gameObject().Children()) child->SetActive(shown);
}

}  // namespace

// The mode has no flag of its own: the Done button being active is the mode, so hiding that button
// elsewhere would also stop holder taps.
bool GamePlayCTL::PlacingProps() const {
  const engine::GameObject* done = ButtonPropDone_.Get();
  return done && done->ActiveSelf();
}

void GamePlayCTL::SetCamFlProps() {
  CameraFl* follow = CameraFl_.Get();
  engine::Camera* main = engine::Camera::Main();
  Map* map = MapCurrent.Get();
  if (!main || !map) return;
  if (follow) follow->SetTarGet(nullptr);
  engine::Transform& cam = main->transform();
  engine::ui::Tweens::Kill(cam.gameObject(), engine::ui::TweenKind::Move);
  // The camera keeps its own z; the map supplies only x and y.
  const engine::Vec3 to{map->CameraPropPosi_.x, map->CameraPropPosi_.y, cam.Position().z};
  engine::ui::Tweens::Move(cam, to, kGlideSeconds).SetUpdate(true);
  // Read before the glide starts, because LerpAtoB overwrites this size from its first step.
  CameraPropOrthoSizeOld_ = main->orthographicSize;
  engine::Camera* far = BackgroundCamera1_.Get();
  CamFiedOfViewOld_ = far ? far->fieldOfView : 38.f;
  // Two glides running together would write the same camera sizes each frame.
  StopTask(lerpTask_);
  lerpTask_ = StartTask(LerpAtoB(main->orthographicSize, map->CameraPropOrthoSize_, kGlideSeconds,
                                 CamFiedOfViewOld_, engine::Random::Range(15.f, 40.f)),
                        "prop-camera");
}

// Steps linearly from a to b: from 10 to 20, a t of 0.2 gives 12. The clamp keeps a long last
// frame from overshooting b. The duration must be above zero, since it divides the frame time.
engine::Task GamePlayCTL::LerpAtoB(float a, float b, float duration, float fiedCamA, float fiedCamB) {
  float t = 0;
  while (true) {
    t += world().time().DeltaTime() / duration;
    const float k = std::clamp(t, 0.f, 1.f);
    if (engine::Camera* main = engine::Camera::Main()) main->orthographicSize = a + (b - a) * k;
    // The cameras are fetched again each frame, as one may disappear between two steps.
    for (engine::Camera* c : {BackgroundCamera2_.Get(), BackgroundCamera1_.Get()})
      if (c) c->fieldOfView = fiedCamA + (fiedCamB - fiedCamA) * k;
    if (t >= 1) co_return;
    co_await engine::NextFrame();
  }
}

void GamePlayCTL::ClickPropBt() {
  if (IsStartGame_ || PropHolder_.empty()) return;
  SetCamFlProps();
  Shown(ButtonStart_.Get(), false);
  Shown(ButtonPropDone_.Get(), true);
  ShowHolders(PropHolder_, true);
  Shown(ButtonLeft_.Get(), false);
  ClickSound();
}

void GamePlayCTL::DoneProp() {
  Shown(ButtonStart_.Get(), true);
  Shown(ButtonPropDone_.Get(), false);
  Shown(PnlProp_.Get(), false);
  if (engine::Camera* main = engine::Camera::Main()) {
    // A move still running would pull against the follow camera, which gets its target back next.
    engine::ui::Tweens::Kill(main->gameObject(), engine::ui::TweenKind::Move);
    if (CameraFl* follow = CameraFl_.Get())
      if (StickMan* stick = StickManCurrent_.Get()) follow->SetTarGet(stick->TargetFollowCam_);
    engine::Camera* far = BackgroundCamera1_.Get();
    StopTask(lerpTask_);
    // Starts from the present values, so leaving midway does not jump: a size of 5 stopped at 7 on
    // its way to 9 goes from 7 back to 5.
    lerpTask_ = StartTask(LerpAtoB(main->orthographicSize, CameraPropOrthoSizeOld_, kBackSeconds,
                                   far ? far->fieldOfView : CamFiedOfViewOld_, CamFiedOfViewOld_),
                          "prop-camera");
  }
  ShowHolders(PropHolder_, false);
  Shown(ButtonLeft_.Get(), true);
  ClickSound();
}

void GamePlayCTL::UnActivePnlProp() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  // The callback may outlive this controller, so it holds a Ref and tests it before touching the
  // panel.
  engine::Ref<GamePlayCTL> self(this);
  auto close = [self] {
    if (self) Shown(self->PnlProp_.Get(), false);
  };
  if (menu)
    menu->InterAds("closepropshop", close);
  else
    close();
}

void GamePlayCTL::GetPosiSetProp(PropHolder* holder) {
  if (!holder) return;
  engine::Log::Info(engine::Cat("GamePlayCTL: prop holder ", holder->gameObject().Name(), " tapped"));
  // Holders take taps only while props are placed (they are hidden otherwise)
  // and not while the shop is already open.
  if (!PlacingProps() || (PnlProp_ && PnlProp_->ActiveSelf())) return;
  Shown(PnlProp_.Get(), true);
  if (LevelCTL::_instance) LevelCTL::_instance->CheckShowNextBuyProp();
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->PlayTween(menu->AllTweenPropShop_);
  PropCurrent_ = holder;
  ClickSound();
}

void GamePlayCTL::CrePop_(Prop* prop) {
  // This toggles the panel, so it closes the shop only when called while the shop is open.
  if (engine::GameObject* panel = PnlProp_.Get()) panel->SetActive(!panel->ActiveSelf());
  if (PropHolder* holder = PropCurrent_.Get()) holder->GetProp(prop);
  ClickSound();
}

TW_UI_MESSAGE(GamePlayCTL, ClickPropBt)
TW_UI_MESSAGE(GamePlayCTL, DoneProp)
TW_UI_MESSAGE(GamePlayCTL, UnActivePnlProp)
