/*
 * Places the element once at each enable from the bridge's current banner state, then lets
 * onBannerState events move it through the same OnChange. The connection handle is the only state
 * kept between enable and disable, with 0 meaning not connected.
 */
#include "game/ads/OnChangePosY_ByBanner.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIRect.h"
#include "game/ads/BridgeController.h"

using Corvane::Bridge::BridgeController;

void OnChangePosY_ByBanner::Describe(engine::FieldTable<OnChangePosY_ByBanner>& t) {
  t.Field("targetAnchor", &OnChangePosY_ByBanner::targetAnchor)
      .Field("isMoveDown", &OnChangePosY_ByBanner::isMoveDown)
      .Field("offsetY", &OnChangePosY_ByBanner::offsetY)
      .Field("minY", &OnChangePosY_ByBanner::minY);
}

void OnChangePosY_ByBanner::OnEnable() {
  BridgeController* bridge = BridgeController::instance;
  if (bridge && bridge->IsShowingBanner())
    OnChange(true, bridge->GetBannerHeightInPixels());
  else
    OnChange(false, 0);
  // The handle check prevents a second connection, which would run OnChange twice per event.
  if (bridge && !connection_)
    connection_ =
        bridge->onBannerState.Connect([self = engine::Ref<OnChangePosY_ByBanner>(this)](bool shown, int h) {
          if (OnChangePosY_ByBanner* me = self.Get()) me->OnChange(shown, h);
        });
}

void OnChangePosY_ByBanner::OnDisable() {
  if (connection_ && BridgeController::instance)
    BridgeController::instance->onBannerState.Disconnect(connection_);
  // Reset even when no bridge is left to disconnect from, so the next OnEnable connects again.
  connection_ = 0;
}

void OnChangePosY_ByBanner::OnChange(bool isShow, int heightBanner) {
  const float s = kRootScale;
  const float h = static_cast<float>(heightBanner);
  if (engine::ui::UIRect* anchor = targetAnchor.Get()) {
    // With offsetY 20, minY 50 and a banner of 150, this gives 170 while it shows and max(20, 50)
    // = 50 while it does not; isMoveDown turns them into -170 and -50.
    const float pixels = isShow ? h + s * offsetY : std::max(s * offsetY, minY);
    anchor->anchored = true;
    anchor->offset.y = (isMoveDown ? -pixels : pixels) / s;
    anchor->MarkLayoutDirty();
    anchor->SetEnabled(true);
    return;
  }
  float y = (isShow ? offsetY + h : std::max(offsetY, minY)) / s;
  if (isMoveDown) y = -y;
  engine::Vec3 to = transform().LocalPosition();
  to.y = y;
  engine::ui::TweenPosition::Begin(gameObject(), 0.02f, to);
}

TW_REGISTER_COMPONENT(OnChangePosY_ByBanner)
