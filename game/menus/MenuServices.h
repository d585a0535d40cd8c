#pragma once
// What the menus ask of the service bridge, in one place: interstitials,
// rewarded videos, whether the app left because of an ad, the store rating,
// the share sheet, the video channel, the native ad slot, analytics reports
// and the ad settings the menus read. The default answers go to the bridge
// (Corvane::Bridge::BridgeController); tests install their own with
// SetForTests.
//
// The bridge has no community services yet (store rating, share sheet, video
// channel): those requests are logged and do nothing, and the rating's
// reward never runs.
#include <functional>
#include <memory>
#include <string>

class MenuServices {
 public:
  virtual ~MenuServices() = default;

  // Exactly one call of onClosed (may be empty), now or after the ad closes.
  virtual void ShowInterstitial(const std::string& placement, std::function<void()> onClosed);
  // onRewarded once when the reward is earned; nothing otherwise.
  virtual void ShowRewarded(const std::string& placement, std::function<void()> onRewarded);
  // A full-screen ad is on screen or closing (the app's pause comes from it).
  virtual bool ResumeFromAds();
  // The main menu has started (the bridge's isLoadGameSuccess).
  virtual void GameLoaded();
  // The store rating page; onRated runs when the rating flow starts (may be empty).
  virtual void RateGame(std::function<void()> onRated);
  virtual void ShareGame();
  virtual void ShowYoutube();
  virtual void ShowNative();
  virtual void HideNative();
  virtual void LogEarnCurrency(const std::string& type, int amount, const std::string& source);
  // A coin purchase in a shop: the currency, the price and the item ("level3").
  virtual void LogSpendCurrency(const std::string& type, int amount, const std::string& item);
  // Loads the native ad slot `id` (the map buttons ask for slot 1).
  virtual void LoadNative(int id);
  // The remote switch that puts the "playing" interstitial before a map.
  virtual bool IsShowAdsPlay();
  virtual void SetUserProperty(const std::string& name, const std::string& value);
  // The remote switch that makes the rate prompt pay 555 coins.
  virtual bool IsRewardRateGame();
  // The time service has settled the day and this launch is the first of a new one.
  virtual bool IsFirstLoginNewDay();

  // The answers in use (the bridge's unless a test installed others).
  static MenuServices& Get();
  // Installs `services` (the caller keeps it alive); null restores the default.
  static void SetForTests(MenuServices* services);
};
