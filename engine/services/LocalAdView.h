#pragma once
// The panel of one ad of the local network (LocalAds): the card of a made-up
// product, and the controls of its format. It sits on the root of the panel
// templates in content/UI/ (AdInterstitial, AdRewarded, AdBanner), whose
// fields name the widgets it drives:
//
//   "kind": "interstitial" | "rewarded" | "banner"
//   "background", "art", "progress": UISprite (the card, the product's
//     picture, the video's progress bar, a horizontal fill)
//   "productName", "tagline", "countdown": UILabel
//   "closeButton", "actionButton": UIButton
//   "hint": the rewarded video's "close early, no reward" line
//   "content": the banner's contents, centred in the strip
//
// Every widget is optional. Timers run in real time from Begin:
//   interstitial: "Close in N" until `closeAfter`, then the close button;
//   rewarded: the close button from the start (closing early forfeits the
//     reward), "Reward in N s", the progress bar and a gently moving picture;
//     at `length` the reward is earned once and the label says so;
//   banner: the strip is kept kBannerHeightPixels (150) canvas units high
//     across the top.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UIButton;
class UILabel;
class UISprite;
}  // namespace engine::ui

namespace engine::services {

// A product of the made-up advertisers.
struct LocalAdProduct {
  const char* name;
  const char* tagline;
  const char* action;  // the label of the action button ("Install")
  Color card;
  Color accent;
  const char* art;  // a vector drawing (JSON text, see ShapeRaster.h)
};

class LocalAdView : public Component {
 public:
  enum class Kind { Interstitial, Rewarded, Banner };

  std::string kind = "interstitial";
  Ref<ui::UISprite> background, art, progress;
  Ref<ui::UILabel> productName, tagline, countdown, actionLabel;
  Ref<ui::UIButton> closeButton, actionButton;
  Ref<GameObject> content;
  Ref<GameObject> hint;  // the rewarded video's warning, hidden once the reward is earned

  static void Describe(FieldTable<LocalAdView>& t);

  // Set by the network before Begin.
  float closeAfter = 5;
  float length = 15;
  std::function<void()> onClose, onAction, onRewarded;

  Kind GetKind() const;
  // Shows `product` and starts the timers (real time).
  void Begin(const LocalAdProduct& product);
  // Seconds since Begin (real time).
  double Elapsed() const;
  bool CloseShown() const;
  bool Rewarded() const { return rewarded_; }

  // The made-up products, cycled through by the network.
  static int ProductCount();
  static const LocalAdProduct& Product(int index);

  void Update() override;
  void LateUpdate() override;

 private:
  void Close();
  void Action();
  void Refresh();

  double beganAt_ = -1;
  bool rewarded_ = false;
  bool closed_ = false;
  bool wired_ = false;
};

}  // namespace engine::services
