#pragma once
// The ad network of headless runs and tests: nothing is drawn, and what
// happens to each load and each show is set in advance. Times are counted in
// frames (at least one: no answer comes inside the call).
//
//   ads->QueueLoad(AdFormat::Rewarded, {.filled = false});          // the next load fails: no fill
//   ads->QueueShow(AdFormat::Rewarded, {ScriptedAds::Ending::ClosedEarly});
//
// Outcomes queued for a format are used first in first out; when none is
// queued, that format's default applies (filled after one frame; watched to
// the end, closed one frame after it was displayed).
//
// Main thread only.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/SimulatedAdNetwork.h"

namespace engine::services {

class ScriptedAds final : public SimulatedAdNetwork {
 public:
  explicit ScriptedAds(std::shared_ptr<MainThreadQueue> queue);

  struct LoadOutcome {
    bool filled = true;
    int errorCode = ad_error::kNoFill;  // when not filled
    int frames = 1;
  };
  enum class Ending {
    Watched,        // displayed; a rewarded ad rewards; then closed
    ClosedEarly,    // displayed, closed without a reward
    DisplayFailed,  // never on screen
    Held,           // displayed, and stays until Finish
  };
  struct ShowOutcome {
    Ending ending = Ending::Watched;
    int frames = 1;      // on screen before it ends
    bool click = false;  // the player taps the ad while it shows
  };

  void QueueLoad(AdFormat format, LoadOutcome outcome) { loads_[Index(format)].push_back(outcome); }
  void QueueShow(AdFormat format, ShowOutcome outcome) { shows_[Index(format)].push_back(outcome); }
  std::array<LoadOutcome, kAdFormatCount> defaultLoad{};
  std::array<ShowOutcome, kAdFormatCount> defaultShow{};
  // When set, they choose the outcome instead of the default (random
  // outcomes in a soak).
  std::function<LoadOutcome(AdFormat)> chooseLoad;
  std::function<ShowOutcome(AdFormat)> chooseShow;

  // What the start reports, after `initFrames`.
  AdsInitInfo initInfo{ConsentGeography::Other, false, "scripted network"};
  int initFrames = 1;
  // US dollars per impression, by format.
  std::array<double, kAdFormatCount> revenue{0.01, 0.02, 0.001};
  // Frames a banner stays before the next one loads (and after a failure).
  int bannerRefreshFrames = 1 << 30;

  // Ends the ad held on screen as `ending` says (Watched rewards a rewarded
  // one); false when no ad is held.
  bool Finish(Ending ending);

  // What the game asked for, in order (tests read it).
  struct LoadCall {
    AdFormat format;
    std::string unit;
    double gameTime;  // of the world running the call
  };
  std::vector<LoadCall> loadCalls;
  std::vector<std::string> showPlacements;
  // Each show, as decided: its placement, format and ending (Held ones say
  // Held; Finish adds the ending it was given in `finished`).
  struct ShowCall {
    std::string placement;
    AdFormat format;
    Ending ending;
  };
  std::vector<ShowCall> showCalls;
  std::vector<std::pair<std::string, Ending>> finished;
  mutable std::array<int, kAdFormatCount> readyQueries{};
  bool IsReady(AdFormat format, const std::string& unit) const override;
  void Load(AdFormat format, const std::string& unit) override;

 protected:
  LoadPlan PlanLoad(AdFormat format, const std::string& unit) override;
  AdsInitInfo PlanInit(double& delay) override;
  void Present(int showId, AdFormat format, const ImpressionInfo& ad) override;
  double BannerRefreshDelay() const override { return bannerRefreshFrames; }
  double Now() const override { return static_cast<double>(Ticks()); }

 private:
  static int Index(AdFormat format) { return static_cast<int>(format); }
  void End(int showId, Ending ending);

  std::array<std::deque<LoadOutcome>, kAdFormatCount> loads_;
  std::array<std::deque<ShowOutcome>, kAdFormatCount> shows_;
  std::vector<int> held_;
  std::map<int, std::string> placements_;
};

}  // namespace engine::services
