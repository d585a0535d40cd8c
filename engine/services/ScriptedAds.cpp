/*
 * Plays out ad loads and shows from outcomes set beforehand, while the base class keeps the ad
 * states and raises the events. Load and IsReady record the call and pass it on; the base then
 * calls PlanLoad and Present, which pick the outcome. The clock is the base's tick count, so
 * delays are whole ticks. Held shows wait in held_ until Finish ends the oldest one still alive.
 */
#include "engine/services/ScriptedAds.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine::services {

ScriptedAds::ScriptedAds(std::shared_ptr<MainThreadQueue> queue)
    : SimulatedAdNetwork(std::move(queue), "Scripted") {}

bool ScriptedAds::IsReady(AdFormat format, const std::string& unit) const {
  ++readyQueries[Index(format)];
  return SimulatedAdNetwork::IsReady(format, unit);
}

void ScriptedAds::Load(AdFormat format, const std::string& unit) {
  World* world = World::Current();
  // Recorded before the base decides, so a call it ignores, such as one for a unit already
  // loading, is listed too.
  loadCalls.push_back({format, unit, world ? world->time().GameTime() : 0.0});
  SimulatedAdNetwork::Load(format, unit);
}

ScriptedAds::LoadPlan ScriptedAds::PlanLoad(AdFormat format, const std::string& /*unit*/) {
  auto& queue = loads_[Index(format)];
  // The chooser runs even when a queued outcome then replaces its result, so a random chooser
  // advances on each load.
  LoadOutcome o = chooseLoad ? chooseLoad(format) : defaultLoad[Index(format)];
  if (!queue.empty()) {
    o = queue.front();
    queue.pop_front();
  }
  LoadPlan plan;
  plan.filled = o.filled;
  if (!o.filled) plan.error = MakeAdError(o.errorCode);
  plan.delay = std::max(1, o.frames);
  plan.revenue = revenue[Index(format)];
  return plan;
}

AdsInitInfo ScriptedAds::PlanInit(double& delay) {
  delay = std::max(1, initFrames);
  return initInfo;
}

void ScriptedAds::Present(int showId, AdFormat format, const ImpressionInfo& ad) {
  showPlacements.push_back(ad.placement);
  auto& queue = shows_[Index(format)];
  ShowOutcome o = chooseShow ? chooseShow(format) : defaultShow[Index(format)];
  if (!queue.empty()) {
    o = queue.front();
    queue.pop_front();
  }
  showCalls.push_back({ad.placement, format, o.ending});
  placements_[showId] = ad.placement;
  if (o.ending == Ending::DisplayFailed) {
    ReportDisplayFailed(showId, MakeAdError(ad_error::kDisplayFailed));
    return;
  }
  // Both reports are timers with the same due time and run in call order; a click is dropped
  // unless the display came first.
  ReportDisplayed(showId);
  if (o.click) ReportClicked(showId);
  if (o.ending == Ending::Held) {
    held_.push_back(showId);
    return;
  }
  const Ending ending = o.ending;
  // With frames = 1 and Show at tick 10, the display event and End both run at tick 11, and the
  // close event at tick 12.
  After(std::max(1, o.frames), [this, showId, ending] { End(showId, ending); });
}

void ScriptedAds::End(int showId, Ending ending) {
  // The reward must be reported before the close, which ends the show and makes later reports
  // void.
  if (ending == Ending::Watched) ReportRewarded(showId);
  ReportClosed(showId);
}

bool ScriptedAds::Finish(Ending ending) {
  while (!held_.empty()) {
    const int id = held_.front();
    held_.erase(held_.begin());
    // Ids whose show has already ended are dropped, and the search goes on to the next.
    if (!ShowAlive(id)) continue;
    finished.emplace_back(placements_[id], ending);
    if (ending == Ending::DisplayFailed)
      ReportDisplayFailed(id, MakeAdError(ad_error::kDisplayFailed));
    else
      End(id, ending);
    return true;
  }
  return false;
}

}  // namespace engine::services
