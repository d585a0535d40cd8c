// Ten thousand ad requests (interstitial and rewarded, at random placements)
// against the scripted network with random outcomes, random app pauses and
// time-scale changes, taps, requesters destroyed while their ads are up, idle
// interstitials in between and random frame lengths; then the rules are
// checked over every request:
//   - each interstitial request closed at most once, and exactly once when
//     its requester lived to the end;
//   - a reward only for a video watched to its end, never twice, and always
//     when the requester lived to the end; onFailed never;
//   - no callback after its requester was destroyed;
//   - resumeFromAds set whenever an ad is on screen, and false at the end.
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/game/ads/AdsFixture.h"

namespace ads_test {
namespace {

// About 0.2 s in the release build, a few seconds under the sanitizers.
constexpr int kRequests = 10000;

const char* const kInterPlacements[] = {"playing",          "replay",       "resetgame",  "closepropshop",
                                        "closevehicleshop", "settingclose", "backtohome", "backtomenu",
                                        "mainmenu",         "resume"};
const char* const kRewardPlacements[] = {
    "replay_reward",    "x2coin_reward", "coin_reward",     "playtest_reward", "mapsuggest_reward",
    "suggest_reward",   "prop_reward",   "stickman_reward", "vehicle_reward",  "x2daily_reward",
    "x2mission_reward", "spin_reward",   "deal_reward",     "coinbonus_reward"};

// A screen that asks for ads; destroyed at random.
struct Requester : engine::Component {};

class AdSoak : public AdsTest {
 protected:
  bool WithPlatform() const override { return false; }
};

TEST_F(AdSoak, RandomRequestsOutcomesPausesAndFramesKeepEveryRule) {
  std::mt19937 rng(20);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  using Load = services::ScriptedAds::LoadOutcome;
  using Show = services::ScriptedAds::ShowOutcome;
  ads->chooseLoad = [&](AdFormat) {
    Load o;
    o.filled = chance(0.8);
    o.errorCode = chance(0.5) ? services::ad_error::kNoFill : services::ad_error::kNetwork;
    o.frames = 1 + pick(6);
    return o;
  };
  ads->chooseShow = [&](AdFormat) {
    Show o;
    const int r = pick(20);
    o.ending = r < 9    ? Ending::Watched
               : r < 14 ? Ending::ClosedEarly
               : r < 17 ? Ending::DisplayFailed
                        : Ending::Held;
    o.frames = 1 + pick(8);
    o.click = chance(0.2);
    return o;
  };
  LaunchReady();
  bridge->SetTimeShowAds(1);
  bridge->SetCanShowAdsIngame(true);
  bridge->SetTimeShowAdsIngame(3);
  bridge->isLoadGameSuccess = true;

  struct Request {
    bool rewarded = false;
    std::string placement;
    int requester = 0;
    int closes = 0, rewards = 0, failures = 0, afterDeath = 0;
  };
  std::vector<Request> requests;
  requests.reserve(kRequests);
  std::vector<engine::Ref<Requester>> alive;
  std::set<int> dead;
  std::map<const Requester*, int> idOf;
  int nextRequester = 0;
  auto addRequester = [&] {
    auto* r = World().CreateObject("Requester")->AddComponent<Requester>();
    idOf[r] = nextRequester++;
    alive.emplace_back(r);
  };
  for (int i = 0; i < 8; ++i) addRequester();

  int frames = 0, pauses = 0, destroyed = 0, resumeViolations = 0, finishedHeld = 0, taps = 0;
  auto frame = [&] {
    Frame(std::uniform_real_distribution<float>(1.f / 240, 0.1f)(rng));
    ++frames;
    if (ads->ShowingFullScreen() && !bridge->resumeFromAds) ++resumeViolations;
  };

  while (static_cast<int>(requests.size()) < kRequests) {
    const int action = pick(100);
    if (action < 70) {
      Requester* owner = alive[pick(static_cast<int>(alive.size()))].Get();
      const int id = static_cast<int>(requests.size());
      Request& q = requests.emplace_back();
      q.rewarded = action >= 35;
      q.requester = idOf[owner];
      q.placement = std::string(q.rewarded ? kRewardPlacements[pick(14)] : kInterPlacements[pick(10)]) + "#" +
                    std::to_string(id);
      auto counted = [&requests, &dead, id](int Request::*field) {
        return [&requests, &dead, id, field] {
          Request& r = requests[id];
          if (dead.count(r.requester)) ++r.afterDeath;
          ++(r.*field);
        };
      };
      if (q.rewarded)
        bridge->ShowRewarded(q.placement, BridgeController::WhileAlive(*owner, counted(&Request::rewards)),
                             BridgeController::WhileAlive(*owner, counted(&Request::failures)));
      else
        bridge->ShowInterstitial(q.placement, BridgeController::WhileAlive(*owner, counted(&Request::closes)),
                                 chance(0.2));
    } else if (action < 76) {
      const int k = pick(static_cast<int>(alive.size()));
      dead.insert(idOf[alive[k].Get()]);
      World().Destroy(&alive[k]->gameObject());
      alive.erase(alive.begin() + k);
      addRequester();
      ++destroyed;
    } else if (action < 80) {
      World().SetApplicationPaused(!World().ApplicationPaused());
      ++pauses;
    } else if (action < 83) {
      World().time().SetTimeScale(World().time().TimeScale() > 0 ? 0.f : 1.f);
    } else if (action < 88) {
      const Ending endings[] = {Ending::Watched, Ending::ClosedEarly, Ending::DisplayFailed};
      finishedHeld += ads->Finish(endings[pick(3)]);
    } else if (action < 91) {
      Input().InjectTap({static_cast<float>(pick(1280)), static_cast<float>(pick(720))});
      ++taps;
    }
    for (int f = pick(3); f > 0; --f) frame();
  }
  // Let everything end: held ads are watched, the game runs at scale 1.
  World().SetApplicationPaused(false);
  World().time().SetTimeScale(1);
  for (int i = 0; i < 40; ++i) {
    while (ads->Finish(Ending::Watched)) ++finishedHeld;
    frame();
  }

  // How each shown request ended, by its (unique) placement.
  std::map<std::string, Ending> ending;
  for (const auto& s : ads->showCalls) ending[s.placement] = s.ending;
  for (const auto& [placement, e] : ads->finished) ending[placement] = e;

  int inter = 0, rewarded = 0, shown = 0, closedAtOnce = 0, earned = 0, paid = 0, droppedForDead = 0;
  int doubleClose = 0, lostClose = 0, unearnedReward = 0, doubleReward = 0, missedReward = 0, afterDeath = 0;
  int failedCalls = 0;
  for (const Request& q : requests) {
    const bool lived = !dead.count(q.requester);
    const auto it = ending.find(q.placement);
    const bool wasShown = it != ending.end();
    shown += wasShown;
    afterDeath += q.afterDeath;
    if (!q.rewarded) {
      ++inter;
      closedAtOnce += !wasShown;
      doubleClose += q.closes > 1;
      lostClose += lived && q.closes != 1;
      droppedForDead += !lived && q.closes == 0;
      continue;
    }
    ++rewarded;
    failedCalls += q.failures;
    const bool watched = wasShown && it->second == Ending::Watched;
    earned += watched;
    paid += q.rewards;
    unearnedReward += q.rewards > 0 && !watched;
    doubleReward += q.rewards > 1;
    missedReward += watched && lived && q.rewards != 1;
    droppedForDead += !lived && watched && q.rewards == 0;
  }
  std::printf(
      "ad soak: %d requests (%d interstitial, %d rewarded) in %d frames; %d shown, %d interstitials closed "
      "at once; "
      "%d rewards earned, %d paid; %d held ads finished by hand; %d requesters destroyed (%d callbacks "
      "dropped "
      "with them); %d app pauses, %d taps\n",
      kRequests, inter, rewarded, frames, shown, closedAtOnce, earned, paid, finishedHeld, destroyed,
      droppedForDead, pauses, taps);

  EXPECT_EQ(doubleClose, 0) << "an interstitial closed twice";
  EXPECT_EQ(lostClose, 0) << "an interstitial of a living requester never closed";
  EXPECT_EQ(unearnedReward, 0) << "a reward without an earned event";
  EXPECT_EQ(doubleReward, 0);
  EXPECT_EQ(missedReward, 0) << "a video watched to its end did not pay its living requester";
  EXPECT_EQ(failedCalls, 0) << "onFailed is never called";
  EXPECT_EQ(afterDeath, 0) << "a callback reached a destroyed requester";
  EXPECT_EQ(resumeViolations, 0) << "an ad on screen without resumeFromAds";
  EXPECT_FALSE(bridge->resumeFromAds) << "everything closed, yet resumeFromAds stays set";
  // The mix really happened.
  EXPECT_GT(shown, kRequests / 10);
  EXPECT_GT(closedAtOnce, kRequests / 20);
  EXPECT_GT(earned, kRequests / 50);
  EXPECT_GT(droppedForDead, 0);
  EXPECT_GT(finishedHeld, 0);
}

}  // namespace
}  // namespace ads_test
