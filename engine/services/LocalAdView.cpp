/*
 * Plays a locally drawn ad in one of three forms, interstitial, rewarded or banner, with a small
 * built-in table of products to show. Begin fills the widgets from one product and restarts the
 * clock. From then on Update grants the reward when it is due, and Refresh derives the buttons,
 * countdown and motion from the elapsed time. Clicks go through Close and Action to the owner's
 * callbacks. Once closed, the view ignores updates and clicks until the next Begin. Widgets that
 * are not set are skipped.
 */
#include "engine/services/LocalAdView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Ads.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

namespace engine::services {
namespace {

// clang-format off
const LocalAdProduct kProducts[] = {
    {"Fizzbolt Cola", "The soda that talks back.", "Get it now",
     {0.72f, 0.11f, 0.11f, 1}, {1.0f, 0.84f, 0.16f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "rectangle", "size": [0.9, 1.5], "cornerRadius": 0.14, "fill": "#e53935", "outline": "#5d0000", "outlineWidth": 0.05},
          {"kind": "circle", "size": [0.86, 0.24], "center": [0, 0.72], "fill": "#cfd8dc", "outline": "#607d8b", "outlineWidth": 0.03},
          {"kind": "polygon", "points": [[0.12, 0.5], [-0.26, -0.02], [0.02, -0.02], [-0.12, -0.5], [0.28, 0.08], [0.0, 0.08]], "fill": "#ffeb3b"}]})"},
    {"Cloudnine Pillows", "Sleep like a marshmallow.", "Shop now",
     {0.15f, 0.35f, 0.62f, 1}, {0.56f, 0.79f, 0.98f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "rectangle", "size": [1.7, 1.0], "center": [0, -0.2], "cornerRadius": 0.38, "fill": "#e3f2fd", "outline": "#64b5f6", "outlineWidth": 0.05},
          {"kind": "circle", "size": [0.42, 0.42], "center": [0.15, 0.6], "fill": "#ffffff"},
          {"kind": "circle", "size": [0.56, 0.56], "center": [0.45, 0.68], "fill": "#ffffff"},
          {"kind": "circle", "size": [0.4, 0.4], "center": [0.72, 0.6], "fill": "#ffffff"}]})"},
    {"Rocket Sneakers", "Run faster than your excuses.", "Install",
     {0.2f, 0.2f, 0.24f, 1}, {1.0f, 0.44f, 0.0f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "polygon", "points": [[-0.95, -0.1], [-1.0, 0.12], [-0.7, 0.0], [-1.0, -0.25]], "fill": "#ffca28"},
          {"kind": "polygon", "points": [[-0.75, -0.3], [0.85, -0.3], [0.85, -0.05], [0.3, 0.06], [0.02, 0.45], [-0.55, 0.45], [-0.75, 0.1]], "fill": "#ff6d00", "outline": "#3e2723", "outlineWidth": 0.04},
          {"kind": "rectangle", "size": [1.7, 0.16], "center": [0.05, -0.36], "cornerRadius": 0.06, "fill": "#eceff1"}]})"},
    {"Crunchos", "Now with 40% more crunch.", "Try it",
     {0.55f, 0.27f, 0.05f, 1}, {0.99f, 0.85f, 0.21f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "polygon", "points": [[-0.65, -0.8], [0.65, -0.8], [0.55, 0.8], [-0.55, 0.8]], "fill": "#1e88e5", "outline": "#0d47a1", "outlineWidth": 0.05},
          {"kind": "circle", "size": [0.5, 0.5], "center": [-0.1, 0.05], "fill": "#fdd835", "outline": "#f57f17", "outlineWidth": 0.03},
          {"kind": "circle", "size": [0.4, 0.4], "center": [0.22, -0.3], "fill": "#fdd835", "outline": "#f57f17", "outlineWidth": 0.03}]})"},
    {"Sir Purrsalot", "Cat food your cat might respect.", "Order",
     {0.29f, 0.08f, 0.55f, 1}, {0.73f, 0.41f, 0.78f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "polygon", "points": [[0.55, 0.0], [1.0, 0.42], [1.0, -0.42]], "fill": "#4dd0e1"},
          {"kind": "circle", "size": [1.4, 0.8], "center": [-0.1, 0], "fill": "#80deea", "outline": "#006064", "outlineWidth": 0.04},
          {"kind": "circle", "size": [0.14, 0.14], "center": [-0.5, 0.1], "fill": "#263238"}]})"},
    {"Wobble Jelly", "The dessert with rhythm.", "Taste it",
     {0.11f, 0.44f, 0.2f, 1}, {0.46f, 1.0f, 0.01f, 1},
     R"({"pixelsPerUnit": 128, "size": [2, 2], "shapes": [
          {"kind": "rectangle", "size": [1.7, 0.2], "center": [0, -0.62], "cornerRadius": 0.1, "fill": "#eeeeee"},
          {"kind": "circle", "size": [1.4, 1.5], "center": [0, -0.1], "fill": "#76ff03", "outline": "#33691e", "outlineWidth": 0.05},
          {"kind": "rectangle", "size": [1.4, 0.75], "center": [0, -0.5], "fill": "#76ff03"},
          {"kind": "circle", "size": [0.22, 0.4], "center": [-0.3, 0.25], "fill": "#ccff90"}]})"},
};
// clang-format on

constexpr int kProductCount = static_cast<int>(sizeof(kProducts) / sizeof(kProducts[0]));

// Switches the button's whole object rather than the component alone; CloseShown reads the same
// switch back.
void SetActive(const Ref<ui::UIButton>& button, bool active) {
  if (ui::UIButton* b = button.Get()) b->gameObject().SetActive(active);
}

}  // namespace

void LocalAdView::Describe(FieldTable<LocalAdView>& t) {
  t.Field("kind", &LocalAdView::kind)
      .Field("background", &LocalAdView::background)
      .Field("art", &LocalAdView::art)
      .Field("progress", &LocalAdView::progress)
      .Field("productName", &LocalAdView::productName)
      .Field("tagline", &LocalAdView::tagline)
      .Field("countdown", &LocalAdView::countdown)
      .Field("actionLabel", &LocalAdView::actionLabel)
      .Field("closeButton", &LocalAdView::closeButton)
      .Field("actionButton", &LocalAdView::actionButton)
      .Field("content", &LocalAdView::content)
      .Field("hint", &LocalAdView::hint);
}

int LocalAdView::ProductCount() { return kProductCount; }

// Any index is valid because it wraps around the table. With six products, 6 gives 0, while -1
// keeps its sign under % and becomes 5.
const LocalAdProduct& LocalAdView::Product(int index) {
  index %= kProductCount;
  return kProducts[index < 0 ? index + kProductCount : index];
}

// An empty or misspelt kind falls back to an interstitial. The text is compared on each call, so a
// changed kind takes effect at once.
LocalAdView::Kind LocalAdView::GetKind() const {
  if (kind == "rewarded") return Kind::Rewarded;
  if (kind == "banner") return Kind::Banner;
  return Kind::Interstitial;
}

void LocalAdView::Begin(const LocalAdProduct& product) {
  // The handlers are connected once for the life of the view. Connecting them on each Begin would
  // make one click run Close or Action several times after the view is reused.
  if (!wired_) {
    wired_ = true;
    if (ui::UIButton* b = closeButton.Get()) b->onClick.Connect([this] { Close(); });
    if (ui::UIButton* b = actionButton.Get()) b->onClick.Connect([this] { Action(); });
  }
  beganAt_ = world().time().RealTime();
  // Clearing both flags lets a view that was closed or has paid its reward run again from the
  // start.
  rewarded_ = closed_ = false;
  ui::UISprite* card = background.Get();
  if (!card && GetKind() == Kind::Banner)
    card = gameObject().GetComponent<ui::UISprite>();  // the strip itself
  if (card) card->color = product.card;
  if (ui::UISprite* s = art.Get()) {
    // Parsing with exceptions off turns a malformed drawing into a discarded value, and the sprite
    // then keeps the shape it had.
    Json drawing = Json::parse(product.art, nullptr, false);
    if (!drawing.is_discarded()) s->SetShape(std::move(drawing));
  }
  if (ui::UILabel* l = productName.Get()) l->SetText(product.name);
  if (ui::UILabel* l = tagline.Get()) l->SetText(product.tagline);
  if (ui::UILabel* l = actionLabel.Get()) l->SetText(product.action);
  if (ui::UIButton* b = actionButton.Get())
    if (auto* s = b->gameObject().GetComponent<ui::UISprite>()) s->color = product.accent;
  // Refreshed at once so a reused view does not keep showing the last ad's countdown or close
  // button until the next Update.
  Refresh();
}

// A negative start time means Begin has not run yet, and the elapsed time is then 0.
double LocalAdView::Elapsed() const { return beganAt_ < 0 ? 0 : world().time().RealTime() - beganAt_; }

bool LocalAdView::CloseShown() const {
  ui::UIButton* b = closeButton.Get();
  return b && b->gameObject().ActiveSelf();
}

void LocalAdView::Update() {
  if (beganAt_ < 0 || closed_) return;
  // Closing early forfeits the reward, since a closed view returns above. The flag is set before
  // the callback so that the reward is granted once per Begin, even if the callback leads back
  // here. With a length of 0 the reward comes on the first Update.
  if (GetKind() == Kind::Rewarded && !rewarded_ && Elapsed() >= length) {
    rewarded_ = true;
    if (onRewarded) onRewarded();
  }
  Refresh();
}

void LocalAdView::Refresh() {
  const double elapsed = Elapsed();
  switch (GetKind()) {
    case Kind::Interstitial: {
      const bool closable = elapsed >= closeAfter;
      SetActive(closeButton, closable);
      if (ui::UILabel* l = countdown.Get()) {
        // Rounding up shows whole seconds still to wait: with closeAfter 5 and 3.2 elapsed, 1.8 is
        // left and the label says 2. The text is emptied in the same refresh that brings up the
        // close button.
        const int left = static_cast<int>(std::ceil(closeAfter - elapsed));
        l->SetText(closable ? "" : "Close in " + std::to_string(std::max(left, 1)));
      }
      break;
    }
    case Kind::Rewarded: {
      // Unlike an interstitial, a rewarded ad can be left from the start, at the price of the
      // reward.
      SetActive(closeButton, true);
      if (ui::UISprite* p = progress.Get())
        p->SetFillAmount(length > 0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.f);
      if (GameObject* h = hint.Get()) h->SetActive(!rewarded_);
      if (ui::UILabel* l = countdown.Get()) {
        // The lower bound of 1 matters when the length is 0: Begin refreshes before Update has set
        // rewarded_, and the label would otherwise read 0 s.
        const int left = static_cast<int>(std::ceil(length - elapsed));
        l->SetText(rewarded_ ? "Reward earned!" : "Reward in " + std::to_string(std::max(left, 1)) + " s");
      }
      if (ui::UISprite* a = art.Get()) {
        // The "video": the product sways while it plays.
        const float t = rewarded_ ? 0.f : static_cast<float>(elapsed);
        // Tilt swings between -8 and 8 about every 2.6 seconds, and scale between 0.94 and 1.06
        // about every 2. Once the reward is earned t is 0, so both sines vanish and the product
        // rests upright at scale 1.
        a->transform().SetLocalEulerAngles({0, 0, 8.f * std::sin(2.4f * t)});
        const float k = 1.f + 0.06f * std::sin(3.1f * t);
        a->transform().SetLocalScale({k, k, 1});
      }
      break;
    }
    case Kind::Banner:
      break;
  }
}

// Holds a banner at the height the ads service declares, whatever else has resized it. The layout
// is marked dirty only on a real difference, so a strip already at that height causes no new
// layout each frame.
void LocalAdView::LateUpdate() {
  if (GetKind() != Kind::Banner) return;
  auto* rect = gameObject().GetComponent<ui::UIRect>();
  if (!rect) return;
  const float height = AdsService::kBannerHeightPixels;
  if (std::abs(rect->size.y - height) > 0.01f) {
    rect->size.y = height;
    rect->MarkLayoutDirty();
  }
  // Content sits half the height below the strip's own origin: for a height of 100, at -50.
  if (GameObject* c = content.Get()) c->transform().SetLocalPosition({0, -height / 2, 0});
}

// The flag is set before the callback, so a second click, or an onClose that calls Close again,
// does not notify the owner twice.
void LocalAdView::Close() {
  if (closed_) return;
  closed_ = true;
  if (onClose) onClose();
}

// Does not close the ad: each click reaches the owner until something calls Close.
void LocalAdView::Action() {
  if (closed_) return;
  if (onAction) onAction();
}

}  // namespace engine::services

TW_REGISTER_COMPONENT_AS(engine::services::LocalAdView, "LocalAdView")
