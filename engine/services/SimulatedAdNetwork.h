#pragma once
// The bookkeeping that every ad network of ours shares: one ad per format
// and unit, its state (idle, loading, ready, on screen), the banner, and the
// delivery of events to the listener through timers that run at the start of
// a frame (from the main-thread queue), so no event is ever raised inside the
// call that caused it.
//
// A subclass decides what happens: how a load ends and after how long, and
// how a shown ad is put on screen; it reports what the player does with the
// Report* calls. It also gives the clock of its timers: frames for the
// scripted network of the tests, real seconds for the one in the window.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/Ads.h"

namespace engine::services {

class SimulatedAdNetwork : public AdsService {
 public:
  ~SimulatedAdNetwork() override;

  void SetListener(AdsListener* listener) override { listener_ = listener; }
  AdsListener* Listener() const override { return listener_; }
  void Initialize() override;
  bool Initialized() const override { return initialized_; }
  void Load(AdFormat format, const std::string& unit) override;
  bool IsReady(AdFormat format, const std::string& unit) const override;
  void Show(AdFormat format, const std::string& unit, const std::string& placement) override;
  bool ShowingFullScreen() const override { return !shows_.empty(); }
  void CreateBanner(const std::string& unit) override;
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;
  bool BannerVisible() const override { return banner_.wanted && banner_.loaded; }

  const std::string& NetworkName() const { return networkName_; }
  // Timers waiting to run (tests).
  std::size_t PendingTimers() const { return timers_.size(); }

 protected:
  SimulatedAdNetwork(std::shared_ptr<MainThreadQueue> queue, std::string networkName);

  // How a load ends and when (`delay` in the clock's units).
  struct LoadPlan {
    bool filled = true;
    AdError error;  // when not filled
    double delay = 0;
    double revenue = 0;  // US dollars the impression will pay
  };
  virtual LoadPlan PlanLoad(AdFormat format, const std::string& unit) = 0;
  // What the start reports, and after how long.
  virtual AdsInitInfo PlanInit(double& delay) = 0;
  // A ready ad is to be shown: put it on screen and report what happens with
  // `showId`. The ad's placement is set.
  virtual void Present(int showId, AdFormat format, const ImpressionInfo& ad) = 0;
  // The show ended (closed or failed); take it off the screen.
  virtual void Dismiss(int /*showId*/) {}
  // The banner to draw: null for none; `generation` changes with every
  // banner loaded.
  virtual void PresentBanner(const ImpressionInfo* /*ad*/, std::uint64_t /*generation*/) {}
  // How long a banner stays before the network loads the next; a very large
  // value never reloads. And how long it waits after a failed banner load.
  virtual double BannerRefreshDelay() const = 0;
  virtual double BannerRetryDelay() const { return BannerRefreshDelay(); }
  // The timers' clock.
  virtual double Now() const = 0;
  // Timer runs so far: one per frame while timers wait (a clock in frames).
  std::uint64_t Ticks() const { return ticks_; }

  // What the player did with a show; ignored once the show has ended, and a
  // reward counts only for a rewarded ad that is on screen, once.
  void ReportDisplayed(int showId);
  void ReportDisplayFailed(int showId, AdError error);
  void ReportClicked(int showId);
  void ReportRewarded(int showId);
  void ReportClosed(int showId);
  // The format of a show that has not ended.
  bool ShowAlive(int showId) const { return shows_.count(showId) > 0; }

  // Runs `fn` at the first timer run at least `delay` after now; always at a
  // later frame than the call.
  void After(double delay, std::function<void()> fn);

 private:
  enum class State { Idle, Loading, Ready, Showing };
  struct Slot {
    State state = State::Idle;
    ImpressionInfo ad;
    double revenue = 0;
  };
  struct ShowState {
    AdFormat format;
    std::string unit;
    bool displayed = false;
    bool rewarded = false;
  };
  struct Banner {
    bool created = false;
    bool loading = false;
    bool loaded = false;
    bool wanted = false;
    bool paid = false;  // the loaded banner's impression has been paid
    std::string unit;
    ImpressionInfo ad;
    double revenue = 0;
    std::uint64_t generation = 0;  // bumps at every load, so stale refresh timers stop
  };
  struct Timer {
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
  };

  Slot& SlotOf(AdFormat format, const std::string& unit);
  void EndShow(int showId);
  void LoadBanner();
  void BannerLoaded(std::uint64_t generation, const LoadPlan& plan);
  void PayBannerIfSeen();
  void UpdateBannerView();
  template <typename F>
  void Emit(F&& event) {
    if (listener_) event(*listener_);
  }
  void ScheduleTick();
  void Tick();

  std::shared_ptr<MainThreadQueue> queue_;
  std::string networkName_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  AdsListener* listener_ = nullptr;
  bool initialized_ = false;
  bool initializing_ = false;
  std::map<std::pair<AdFormat, std::string>, Slot> slots_;
  std::map<int, ShowState> shows_;
  int lastShowId_ = 0;
  Banner banner_;
  std::vector<Timer> timers_;
  std::uint64_t timerSeq_ = 0;
  std::uint64_t ticks_ = 0;
  bool tickPosted_ = false;
};

}  // namespace engine::services
