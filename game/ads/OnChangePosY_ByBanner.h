#pragma once
// Moves an interface element out of the banner's way: it follows the
// bridge's onBannerState while enabled, and takes the position that matches
// the banner at every enable. With h the banner's height in pixels and s
// the scale factor of the element's interface root (its pixels per canvas
// unit: 1, since the interface's pixels are the canvas units of its 1080-high
// design, which is also what the banner's height is measured in):
//   - with a `targetAnchor`: its offset is h + s * offsetY pixels while the
//     banner shows, else max(s * offsetY, minY) pixels, down (isMoveDown) or
//     up, turned into canvas units; the anchor is switched on;
//   - without: the element's local y goes to (offsetY + h) / s while the
//     banner shows, else max(offsetY, minY) / s, negated for isMoveDown, in a
//     0.02 s tween.
// Scene fields: "targetAnchor" (a UI element, anchored by this), "isMoveDown",
// "offsetY", "minY".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UIRect;
}

class OnChangePosY_ByBanner : public engine::Component {
 public:
  static void Describe(engine::FieldTable<OnChangePosY_ByBanner>& t);

  engine::Ref<engine::ui::UIRect> targetAnchor;
  bool isMoveDown = false;
  float offsetY = 0;
  float minY = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnChange(bool isShow, int heightBanner);

  static constexpr float kRootScale = 1;

 private:
  int connection_ = 0;
};
