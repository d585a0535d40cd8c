/*
 * Simulates an ad network whose ads are panels built in the running world. Settings arrive key by
 * key through one table of ranges, then steer the random outcomes that the Plan methods hand to
 * the base class. Present and PresentBanner put panels under a shared canvas root, and a
 * full-screen panel's callbacks report back under the show id it was built for. A full-screen ad
 * also holds the time scale at 0 until Dismiss or the destructor releases it.
 */
#include "engine/services/LocalAds.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/services/LocalAdView.h"
#include "engine/ui/Canvas.h"

namespace engine::services {
namespace {

using S = LocalAdsSettings;

// One numeric setting: its key, the member it fills and its inclusive bounds. A row sets either
// `f` or `d` and leaves the other null, so float and double members share one table; Apply picks
// the one that is set.
struct NumberField {
  const char* key;
  float S::*f = nullptr;
  double S::*d = nullptr;
  double min, max;
};

// Serves as "no practical upper limit", so the range check needs no special case.
constexpr double kHuge = 1e9;

// Both FromSettings and Apply walk this table, so a number needs a row here to be read from either
// source. The lower bounds of rewardedLength and bannerRefresh are above 0, which keeps both
// durations positive.
const NumberField kNumbers[] = {
    {"fillRate", &S::fillRate, nullptr, 0, 1},
    {"loadFailureRate", &S::loadFailureRate, nullptr, 0, 1},
    {"displayFailureRate", &S::displayFailureRate, nullptr, 0, 1},
    {"loadLatencyMin", &S::loadLatencyMin, nullptr, 0, 600},
    {"loadLatencyMax", &S::loadLatencyMax, nullptr, 0, 600},
    {"initDelay", &S::initDelay, nullptr, 0, 600},
    {"revenueInterstitial", nullptr, &S::revenueInterstitial, 0, 1000},
    {"revenueRewarded", nullptr, &S::revenueRewarded, 0, 1000},
    {"revenueBanner", nullptr, &S::revenueBanner, 0, 1000},
    {"interstitialCloseAfter", &S::interstitialCloseAfter, nullptr, 0, 600},
    {"rewardedLength", &S::rewardedLength, nullptr, 0.1, 600},
    {"bannerRefresh", &S::bannerRefresh, nullptr, 1, kHuge},
};

const char* const kNetworks[] = {"auto", "local", "scripted", "none"};

// Writes `out` only on a match. Apply passes the live member, so an unknown word leaves the
// geography as it was.
bool ParseGeography(const std::string& text, ConsentGeography& out) {
  if (text == "gdpr")
    out = ConsentGeography::Gdpr;
  else if (text == "other")
    out = ConsentGeography::Other;
  else if (text == "unknown")
    out = ConsentGeography::Unknown;
  else
    return false;
  return true;
}

}  // namespace

// Copies only the keys that are present, so an absent one keeps its default from the struct.
LocalAdsSettings LocalAdsSettings::FromSettings() {
  // The shipped values go through the same checks as an override.
  Json object = Json::object();
  for (const auto& n : kNumbers) {
    const std::string key = std::string("adNetwork.") + n.key;
    if (settings::Has(key)) object[n.key] = settings::GetFloat(key);
  }
  for (const char* key : {"network", "geography"}) {
    const std::string full = std::string("adNetwork.") + key;
    if (settings::Has(full)) object[key] = settings::GetString(full);
  }
  if (settings::Has("adNetwork.seed")) object["seed"] = settings::GetInt("adNetwork.seed");
  LocalAdsSettings s;
  s.Apply(object, "the settings of the build (adNetwork)");
  return s;
}

// Judges each key on its own: a refused value does not stop the others from being applied.
int LocalAdsSettings::Apply(const Json& object, const std::string& origin) {
  int warnings = 0;
  auto warn = [&](const std::string& key, const std::string& what) {
    ++warnings;
    Log::Warning(Cat("Ad network settings from ", origin, ": '", key, "' ", what, "; kept the value before"));
  };
  if (!object.is_object()) {
    ++warnings;
    Log::Warning(Cat("Ad network settings from ", origin, " are not a JSON object; nothing changed"));
    return warnings;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    // A recognised key counts as known even when its value is refused, so it is not reported a
    // second time as unknown.
    bool known = false;
    for (const auto& n : kNumbers) {
      if (key != n.key) continue;
      known = true;
      // The range test that follows is a negated "inside", so a NaN, which fails both comparisons,
      // is refused as well.
      if (!v.is_number()) {
        warn(key, "is not a number");
      } else if (const double x = v.get<double>(); !(x >= n.min && x <= n.max)) {
        warn(key, Cat("is ", x, ", outside ", n.min, "..", n.max));
      } else if (n.f) {
        this->*n.f = static_cast<float>(x);
      } else {
        this->*n.d = x;
      }
    }
    if (key == "network") {
      known = true;
      bool ok = false;
      // The type is tested first because get<std::string>() throws on a value of another type.
      if (v.is_string())
        for (const char* name : kNetworks) ok = ok || v.get<std::string>() == name;
      if (ok)
        network = v.get<std::string>();
      else
        warn(key, "is not one of auto, local, scripted, none");
    } else if (key == "geography") {
      known = true;
      if (!v.is_string() || !ParseGeography(v.get<std::string>(), geography))
        warn(key, "is not one of gdpr, other, unknown");
    } else if (key == "seed") {
      known = true;
      // The JSON library keeps signed and unsigned integers apart: parsed text such as 7 is
      // unsigned, while a value assigned from a signed C++ integer is not. Both forms are
      // accepted; 7.0 is a floating-point number and is refused.
      if (v.is_number_unsigned())
        seed = v.get<std::uint64_t>();
      else if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        seed = static_cast<std::uint64_t>(v.get<std::int64_t>());
      else
        warn(key, "is not a whole number 0 or above");
    }
    if (!known) {
      ++warnings;
      Log::Warning(Cat("Ad network settings from ", origin, ": unknown key '", key, "' ignored"));
    }
  }
  // Compared after the loop, because the two keys may come in either order or only one may be
  // given. With the default maximum of 1.5, an override of loadLatencyMin to 2 alone ends with
  // both at 1.5 and one warning.
  if (loadLatencyMin > loadLatencyMax) {
    ++warnings;
    Log::Warning(Cat("Ad network settings from ", origin, ": loadLatencyMin ", loadLatencyMin,
                     " is above loadLatencyMax ", loadLatencyMax, "; both use ", loadLatencyMax));
    loadLatencyMin = loadLatencyMax;
  }
  return warnings;
}

// ---------------------------------------------------------------- network

LocalAds::LocalAds(std::shared_ptr<MainThreadQueue> queue, LocalAdsSettings settings,
                   std::function<bool()> consentGranted)
    : SimulatedAdNetwork(std::move(queue), "LocalAds"),
      settings_(std::move(settings)),
      consentGranted_(std::move(consentGranted)),
      random_(settings_.seed ? settings_.seed : std::random_device{}()) {}

LocalAds::~LocalAds() {
  // The panels must not call back into a network that is gone.
  for (Ref<GameObject>* panel : {&fullScreen_, &banner_})
    if (GameObject* o = panel->Get())
      if (auto* view = o->GetComponent<LocalAdView>()) view->onClose = view->onAction = view->onRewarded = {};
  // An ad may still be up here; without this the game would stay frozen after the network is gone.
  ReleaseTime();
  if (GameObject* root = root_.Get()) root->world().Destroy(root);
}

// The range excludes 1, so in a `Uniform() < rate` test a rate of 0 never hits and a rate of 1
// always does.
double LocalAds::Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

double LocalAds::Now() const {
  World* world = World::Current();
  return world ? world->time().RealTime() : 0.0;
}

// Draws the latency first, then the failure, then the fill, and draws the fill only if the load
// did not fail. The fill rate thus applies to what is left: with the defaults 0.98 * 0.9, about
// 88% of loads, get an ad. A latency draw of 0.5 gives 0.3 + 1.2 * 0.5 = 0.9 s. Changing the order
// or number of draws changes the outcomes of a fixed seed.
LocalAds::LoadPlan LocalAds::PlanLoad(AdFormat format, const std::string& /*unit*/) {
  LoadPlan plan;
  plan.delay = settings_.loadLatencyMin + (settings_.loadLatencyMax - settings_.loadLatencyMin) * Uniform();
  if (Uniform() < settings_.loadFailureRate) {
    plan.filled = false;
    plan.error = MakeAdError(ad_error::kNetwork);
  } else if (Uniform() >= settings_.fillRate) {
    plan.filled = false;
    plan.error = MakeAdError(ad_error::kNoFill);
  }
  plan.revenue = format == AdFormat::Interstitial ? settings_.revenueInterstitial
                 : format == AdFormat::Rewarded   ? settings_.revenueRewarded
                                                  : settings_.revenueBanner;
  return plan;
}

// Consent is asked for here, not at construction, so the answer at initialization counts. The
// function is tested before the call because calling an empty std::function throws.
AdsInitInfo LocalAds::PlanInit(double& delay) {
  delay = settings_.initDelay;
  AdsInitInfo info;
  info.geography = settings_.geography;
  info.consentGranted = consentGranted_ && consentGranted_();
  info.configuration = Cat("LocalAds: geography ", ConsentGeographyName(info.geography), ", consent ",
                           info.consentGranted ? "granted" : "not granted", ", fill ", settings_.fillRate);
  return info;
}

// Makes the canvas on first use and again if the old one is gone. Returns null when no world is
// running.
GameObject* LocalAds::Root() {
  if (GameObject* root = root_.Get()) return root;
  World* world = World::Current();
  if (!world) return nullptr;
  GameObject* root = world->CreateObject("LocalAds");
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortOrder = kCanvasSortOrder;
  world->DontDestroyOnLoad(root);
  root_ = root;
  return root;
}

// A non-null result has a LocalAdView on its root, which lets Present use the view unchecked. A
// copy without one is destroyed so that it does not stay on the canvas.
GameObject* LocalAds::Build(const char* panel) {
  GameObject* root = Root();
  if (!root) return nullptr;
  World& world = root->world();
  GameObject* tmpl = templates::Load(world, panel);
  if (!tmpl) return nullptr;
  GameObject* copy = world.Instantiate(*tmpl, root);
  if (copy && !copy->GetComponent<LocalAdView>()) {
    Log::Error(Cat("Local ad network: the panel ", panel, " has no LocalAdView on its root"));
    world.Destroy(copy);
    return nullptr;
  }
  return copy;
}

LocalAdView* LocalAds::FullScreenView() const {
  GameObject* o = fullScreen_.Get();
  return o ? o->GetComponent<LocalAdView>() : nullptr;
}

// A hidden banner counts as none, since PresentBanner deactivates its panel instead of destroying
// it.
LocalAdView* LocalAds::BannerView() const {
  GameObject* o = banner_.Get();
  return o && o->ActiveSelf() ? o->GetComponent<LocalAdView>() : nullptr;
}

// Each path through here makes one report, displayed or failed to display. The failure draw comes
// before the panel is built, so a simulated failure leaves nothing to clean up.
void LocalAds::Present(int showId, AdFormat format, const ImpressionInfo& ad) {
  if (fullScreen_) {  // one full-screen ad at a time
    ReportDisplayFailed(showId, {ad_error::kDisplayFailed, "AD_DISPLAY_FAILED", "Another ad is on screen"});
    return;
  }
  if (Uniform() < settings_.displayFailureRate) {
    ReportDisplayFailed(showId, MakeAdError(ad_error::kDisplayFailed));
    return;
  }
  const char* panel = format == AdFormat::Rewarded ? kRewardedPanel : kInterstitialPanel;
  GameObject* o = Build(panel);
  if (!o) {
    Log::Error(Cat("Local ad network: cannot build the panel ", panel, "; the ad at '", ad.placement,
                   "' fails to display"));
    ReportDisplayFailed(showId, {ad_error::kDisplayFailed, "AD_DISPLAY_FAILED", "The ad's panel is missing"});
    return;
  }
  LocalAdView* view = o->GetComponent<LocalAdView>();
  // Stored before any callback can run, so that a Dismiss with this id finds the panel.
  fullScreen_ = o;
  fullScreenShow_ = showId;
  view->closeAfter = settings_.interstitialCloseAfter;
  view->length = settings_.rewardedLength;
  // Banners advance the same counter, so the two kinds of ad take turns through one product list.
  const LocalAdProduct& product = LocalAdView::Product(nextProduct_++);
  const std::string name = product.name;
  view->onClose = [this, showId] { ReportClosed(showId); };
  view->onRewarded = [this, showId] { ReportRewarded(showId); };
  view->onAction = [this, showId, name] {
    Log::Info(Cat("Local ad network: the player tapped the ad for ", name, " (no store page opens)"));
    ReportClicked(showId);
  };
  view->Begin(product);
  // Time is held before the report: if the report led straight to Dismiss, holding afterwards
  // would freeze the game with no ad left to release it.
  HoldTime();
  ReportDisplayed(showId);
}

// An id other than the one on screen is ignored, so a late call for an earlier show cannot take
// down the current ad.
void LocalAds::Dismiss(int showId) {
  if (showId != fullScreenShow_) return;
  fullScreenShow_ = 0;
  if (GameObject* o = fullScreen_.Get()) o->world().Destroy(o);
  fullScreen_ = nullptr;
  ReleaseTime();
}

// A null `ad` hides the banner but keeps its panel and generation. Showing generation 3 again
// after hiding it resumes the same product; generation 4 begins the next one.
void LocalAds::PresentBanner(const ImpressionInfo* ad, std::uint64_t generation) {
  GameObject* o = banner_.Get();
  if (!ad) {
    if (o) o->SetActive(false);
    return;
  }
  if (!o) {
    o = Build(kBannerPanel);
    if (!o) {
      Log::Error(Cat("Local ad network: cannot build the banner panel ", kBannerPanel));
      return;
    }
    banner_ = o;
    if (auto* view = o->GetComponent<LocalAdView>()) {
      view->onAction = [this] {
        Log::Info("Local ad network: the player tapped the banner (no store page opens)");
      };
    }
    // A new panel has not begun yet, so the remembered generation is reset and a nonzero one
    // starts it below.
    bannerGeneration_ = 0;
  }
  o->SetActive(true);
  if (generation != bannerGeneration_) {
    bannerGeneration_ = generation;
    if (auto* view = o->GetComponent<LocalAdView>()) view->Begin(LocalAdView::Product(nextProduct_++));
  }
}

// The flag guards the saved scale: a second hold would otherwise save the 0 set by the first, and
// the release would restore that.
void LocalAds::HoldTime() {
  World* world = World::Current();
  if (!world || holdingTime_) return;
  holdingTime_ = true;
  heldScale_ = world->time().TimeScale();
  world->time().SetTimeScale(0);
}

// With 1 saved, a scale still at 0 goes back to 1, while 0.5 set by the game during the ad
// remains. Calling it with nothing held does nothing.
void LocalAds::ReleaseTime() {
  if (!holdingTime_) return;
  holdingTime_ = false;
  World* world = World::Current();
  // The game may have set a scale of its own while the ad was up; it stays.
  if (world && world->time().TimeScale() == 0) world->time().SetTimeScale(heldScale_);
}

}  // namespace engine::services
