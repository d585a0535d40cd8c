/*
 * Runs the life of simulated ads as state machines driven by timers. Public calls change state and
 * ask the subclass for a plan or a presentation; the results come back through After, whose timers
 * run in Tick, posted to the main-thread queue. A full-screen ad goes idle, loading, ready,
 * showing and back to idle, with each show tracked in shows_ by id until EndShow. The banner has
 * its own state and a generation number that tells old timers from current ones. Listeners are
 * called from timers, after the state they may query has been updated.
 */
#include "engine/services/SimulatedAdNetwork.h"

#include <algorithm>

namespace engine::services {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::Banner:
      return "BANNER";
  }
  return "UNKNOWN";
}

AdError MakeAdError(int code) {
  switch (code) {
    case ad_error::kNoFill:
      return {code, "NO_FILL", "No ad to show for this request"};
    case ad_error::kNetwork:
      return {code, "NO_NETWORK", "The request did not reach the ad network"};
    case ad_error::kDisplayFailed:
      return {code, "AD_DISPLAY_FAILED", "The ad could not be shown"};
    case ad_error::kNotReady:
      return {code, "AD_NOT_READY", "No ad is ready for this unit"};
    default:
      // Codes without a name here keep their number in the message.
      return {code, "", "Ad network error " + std::to_string(code)};
  }
}

const char* ConsentGeographyName(ConsentGeography geography) {
  switch (geography) {
    case ConsentGeography::Gdpr:
      return "GDPR";
    case ConsentGeography::Other:
      return "OTHER";
    case ConsentGeography::Unknown:
      break;
  }
  return "UNKNOWN";
}

SimulatedAdNetwork::SimulatedAdNetwork(std::shared_ptr<MainThreadQueue> queue, std::string networkName)
    : queue_(std::move(queue)), networkName_(std::move(networkName)) {}

// A tick still in the queue holds its own share of this flag, finds it false and leaves the
// destroyed object alone.
SimulatedAdNetwork::~SimulatedAdNetwork() { *alive_ = false; }

// ---------------------------------------------------------------- timers

void SimulatedAdNetwork::After(double delay, std::function<void()> fn) {
  if (!(delay >= 0)) delay = 0;  // NaN and negatives: as soon as possible
  timers_.push_back({Now() + delay, ++timerSeq_, std::move(fn)});
  ScheduleTick();
}

void SimulatedAdNetwork::ScheduleTick() {
  // At most one tick is in the queue, however many timers wait.
  if (tickPosted_ || timers_.empty() || !queue_) return;
  tickPosted_ = queue_->Post([this, alive = alive_] {
    if (*alive) Tick();
  });
}

void SimulatedAdNetwork::Tick() {
  tickPosted_ = false;
  // Counted before Now is read, since a subclass may use the count as its clock: a timer of delay
  // 1 made at tick 5 is due at 6 and runs in the next tick.
  ++ticks_;
  const double now = Now();
  const std::uint64_t sealed = timerSeq_;  // timers made while these run wait for the next tick
  // Due timers are moved out before one runs, because a callback may call After, and growing
  // timers_ would invalidate the iterators.
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->due <= now && it->seq <= sealed) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  // Equal due times keep the order of the After calls; reports made one after the other, such as
  // displayed then clicked, rely on it.
  std::sort(due.begin(), due.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& t : due) {
    if (!*alive_) return;
    t.fn();
  }
  // Ticks go on only while timers wait, so the tick count stands still when there are none.
  ScheduleTick();
}

// ---------------------------------------------------------------- start

void SimulatedAdNetwork::Initialize() {
  if (initializing_) return;
  double delay = 0;
  AdsInitInfo info = PlanInit(delay);
  initializing_ = true;
  // A repeated call after the start reports again without the planned delay; one made while a
  // start is pending was ignored above.
  After(initialized_ ? 0 : delay, [this, info] {
    initializing_ = false;
    initialized_ = true;
    Emit([&](AdsListener& l) { l.OnAdsInitialized(info); });
  });
}

// ---------------------------------------------------------------- full-screen ads

SimulatedAdNetwork::Slot& SimulatedAdNetwork::SlotOf(AdFormat format, const std::string& unit) {
  // The first lookup creates an idle slot. Slots are never erased, and map references stay valid
  // as others are added, so callers may hold on to them.
  return slots_[{format, unit}];
}

void SimulatedAdNetwork::Load(AdFormat format, const std::string& unit) {
  if (format == AdFormat::Banner) return;  // banners load by themselves
  Slot& slot = SlotOf(format, unit);
  // One ad per unit: a call while one is loading, ready or showing does nothing, and raises no
  // event.
  if (slot.state != State::Idle) return;
  slot.state = State::Loading;
  LoadPlan plan = PlanLoad(format, unit);
  After(plan.delay, [this, format, unit, plan] {
    Slot& s = SlotOf(format, unit);
    if (s.state != State::Loading) return;
    if (!plan.filled) {
      s.state = State::Idle;
      Emit([&](AdsListener& l) { l.OnAdLoadFailed(format, unit, plan.error); });
      return;
    }
    s.state = State::Ready;
    s.ad = ImpressionInfo{};
    s.ad.networkName = networkName_;
    s.ad.adUnitIdentifier = unit;
    s.ad.adFormat = AdFormatName(format);
    // Kept beside the ad, not in it: the amount is filled in just for the copy sent with
    // OnAdRevenuePaid.
    s.revenue = plan.revenue;
    // A copy, because the listener may call Show from the event, which writes the placement into
    // the slot's ad.
    ImpressionInfo ad = s.ad;
    Emit([&](AdsListener& l) { l.OnAdLoaded(format, ad); });
  });
}

bool SimulatedAdNetwork::IsReady(AdFormat format, const std::string& unit) const {
  auto it = slots_.find({format, unit});
  return it != slots_.end() && it->second.state == State::Ready;
}

void SimulatedAdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
  Slot& slot = SlotOf(format, unit);
  // The slot's state is left as it is, so a load in progress carries on after this failed show.
  if (format == AdFormat::Banner || slot.state != State::Ready) {
    ImpressionInfo ad;
    ad.networkName = networkName_;
    ad.adUnitIdentifier = unit;
    ad.adFormat = AdFormatName(format);
    ad.placement = placement;
    After(0, [this, format, ad] {
      Emit([&](AdsListener& l) { l.OnAdDisplayFailed(format, ad, MakeAdError(ad_error::kNotReady)); });
    });
    return;
  }
  slot.state = State::Showing;
  slot.ad.placement = placement;
  const int id = ++lastShowId_;
  // Registered before Present, so ShowingFullScreen is already true there, ahead of the displayed
  // event.
  shows_[id] = ShowState{format, unit};
  Present(id, format, slot.ad);
}

void SimulatedAdNetwork::EndShow(int showId) {
  auto it = shows_.find(showId);
  // Ending a show twice is harmless to the slot: the second call finds no id and can't reset an ad
  // loaded since.
  if (it == shows_.end()) return;
  Slot& slot = SlotOf(it->second.format, it->second.unit);
  slot.state = State::Idle;
  shows_.erase(it);
  Dismiss(showId);
}

void SimulatedAdNetwork::ReportDisplayed(int showId) {
  // Like the other reports, this looks the show up again when the timer runs, since it may have
  // ended in between.
  After(0, [this, showId] {
    auto it = shows_.find(showId);
    if (it == shows_.end() || it->second.displayed) return;
    it->second.displayed = true;
    const AdFormat format = it->second.format;
    Slot& slot = SlotOf(format, it->second.unit);
    ImpressionInfo ad = slot.ad;
    Emit([&](AdsListener& l) { l.OnAdDisplayed(format, ad); });
    // The slot can't have changed during the first event: Load refuses a showing slot, and shows
    // end in timers of their own.
    ad.revenue = slot.revenue;
    Emit([&](AdsListener& l) { l.OnAdRevenuePaid(format, ad); });
  });
}

void SimulatedAdNetwork::ReportDisplayFailed(int showId, AdError error) {
  After(0, [this, showId, error] {
    auto it = shows_.find(showId);
    if (it == shows_.end()) return;
    const AdFormat format = it->second.format;
    const ImpressionInfo ad = SlotOf(format, it->second.unit).ad;
    // Ended before the event, so the slot is idle and a Load made by the listener in its handler
    // is accepted. The ad was copied first, as that Load's result will overwrite it.
    EndShow(showId);
    Emit([&](AdsListener& l) { l.OnAdDisplayFailed(format, ad, error); });
  });
}

void SimulatedAdNetwork::ReportClicked(int showId) {
  After(0, [this, showId] {
    auto it = shows_.find(showId);
    if (it == shows_.end() || !it->second.displayed) return;
    const AdFormat format = it->second.format;
    const ImpressionInfo ad = SlotOf(format, it->second.unit).ad;
    Emit([&](AdsListener& l) { l.OnAdClicked(format, ad); });
  });
}

void SimulatedAdNetwork::ReportRewarded(int showId) {
  After(0, [this, showId] {
    auto it = shows_.find(showId);
    // A reward needs a rewarded ad whose display has been reported, and counts once; a second
    // report finds `rewarded` set.
    if (it == shows_.end() || it->second.format != AdFormat::Rewarded || !it->second.displayed ||
        it->second.rewarded)
      return;
    it->second.rewarded = true;
    const ImpressionInfo ad = SlotOf(AdFormat::Rewarded, it->second.unit).ad;
    Emit([&](AdsListener& l) { l.OnAdRewardReceived(ad); });
  });
}

void SimulatedAdNetwork::ReportClosed(int showId) {
  After(0, [this, showId] {
    auto it = shows_.find(showId);
    if (it == shows_.end()) return;
    const AdFormat format = it->second.format;
    const ImpressionInfo ad = SlotOf(format, it->second.unit).ad;
    // As with a failed display, the slot is freed first so that the listener can load the next ad
    // from OnAdHidden.
    EndShow(showId);
    Emit([&](AdsListener& l) { l.OnAdHidden(format, ad); });
  });
}

// ---------------------------------------------------------------- banner

void SimulatedAdNetwork::CreateBanner(const std::string& unit) {
  if (banner_.created) return;
  banner_.created = true;
  banner_.unit = unit;
  LoadBanner();
}

void SimulatedAdNetwork::LoadBanner() {
  if (banner_.loading) return;
  banner_.loading = true;
  // Every load takes a new number, and a reload timer set under an older one then does nothing.
  const std::uint64_t generation = ++banner_.generation;
  LoadPlan plan = PlanLoad(AdFormat::Banner, banner_.unit);
  After(plan.delay, [this, generation, plan] { BannerLoaded(generation, plan); });
}

void SimulatedAdNetwork::BannerLoaded(std::uint64_t generation, const LoadPlan& plan) {
  if (generation != banner_.generation) return;
  banner_.loading = false;
  auto reloadLater = [this, generation](double delay) {
    After(delay, [this, generation] {
      if (generation == banner_.generation) LoadBanner();
    });
  };
  if (!plan.filled) {
    // The banner on screen, if any, stays until a new one loads.
    const std::string unit = banner_.unit;
    Emit([&](AdsListener& l) { l.OnAdLoadFailed(AdFormat::Banner, unit, plan.error); });
    reloadLater(BannerRetryDelay());
    return;
  }
  banner_.loaded = true;
  // Each filled load is a new impression, so it may pay again even if the banner stayed visible
  // throughout.
  banner_.paid = false;
  banner_.ad = ImpressionInfo{};
  banner_.ad.networkName = networkName_;
  banner_.ad.adUnitIdentifier = banner_.unit;
  banner_.ad.adFormat = AdFormatName(AdFormat::Banner);
  banner_.revenue = plan.revenue;
  UpdateBannerView();
  const ImpressionInfo ad = banner_.ad;
  Emit([&](AdsListener& l) { l.OnAdLoaded(AdFormat::Banner, ad); });
  // Comes after OnAdLoaded, where the listener may have called ShowBanner; the paid flag keeps the
  // two calls from paying twice.
  PayBannerIfSeen();
  reloadLater(BannerRefreshDelay());
}

void SimulatedAdNetwork::PayBannerIfSeen() {
  // Called both on load and on show, as either may come last. A banner loaded while hidden pays
  // when first shown; hiding and showing it again pays nothing more.
  if (!BannerVisible() || banner_.paid) return;
  banner_.paid = true;
  const std::uint64_t generation = banner_.generation;
  After(0, [this, generation] {
    if (generation != banner_.generation) return;
    ImpressionInfo ad = banner_.ad;
    ad.revenue = banner_.revenue;
    Emit([&](AdsListener& l) { l.OnAdRevenuePaid(AdFormat::Banner, ad); });
  });
}

void SimulatedAdNetwork::ShowBanner(const std::string& unit) {
  if (!banner_.created || unit != banner_.unit) return;
  // Remembered even before a banner has loaded, so the first filled load puts it on screen.
  banner_.wanted = true;
  UpdateBannerView();
  PayBannerIfSeen();
}

void SimulatedAdNetwork::HideBanner(const std::string& unit) {
  if (!banner_.created || unit != banner_.unit) return;
  banner_.wanted = false;
  UpdateBannerView();
}

void SimulatedAdNetwork::UpdateBannerView() {
  // The pointer leads to banner_.ad itself, which the next filled load overwrites before calling
  // this again.
  PresentBanner(BannerVisible() ? &banner_.ad : nullptr, banner_.generation);
}

}  // namespace engine::services
