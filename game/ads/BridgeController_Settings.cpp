// The ad settings over their preference-store keys, and their update from
// the remote configuration.
#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/services/Services.h"
#include "game/ads/BridgeController.h"

namespace Corvane::Bridge {
namespace {

using engine::Prefs;

// Only a stored 1 reads as true; a 2 would read as false. The default is an integer for the same
// reason and goes through the same comparison.
bool GetBool(const char* key, int defaultValue) { return Prefs().GetInt(key, defaultValue) == 1; }
void SetBool(const char* key, bool value) { Prefs().SetInt(key, value ? 1 : 0); }

}  // namespace

// In each pair below, the default answers while the key has not been written, and reading does not
// store it. The key text is what ties a setting to values already saved, so changing it would
// bring the default back.
bool BridgeController::CanShowAOA() const { return GetBool("CanShowAOA", 1); }
void BridgeController::SetCanShowAOA(bool value) { SetBool("CanShowAOA", value); }
bool BridgeController::CanShowAOAInter() const { return GetBool("CanShowAOAInter", 1); }
void BridgeController::SetCanShowAOAInter(bool value) { SetBool("CanShowAOAInter", value); }
// The key differs from the method name, so look for "aoa_show" in the store, not "CountShowAOA".
int BridgeController::CountShowAOA() const { return Prefs().GetInt("aoa_show", 2); }
void BridgeController::SetCountShowAOA(int value) { Prefs().SetInt("aoa_show", value); }
float BridgeController::TimeShowAds() const { return Prefs().GetFloat("TimeShowAds", 20); }
void BridgeController::SetTimeShowAds(float value) { Prefs().SetFloat("TimeShowAds", value); }
bool BridgeController::CanShowAdsIngame() const { return GetBool("CanShowAdsIngame", 0); }
void BridgeController::SetCanShowAdsIngame(bool value) { SetBool("CanShowAdsIngame", value); }
float BridgeController::TimeShowAdsIngame() const { return Prefs().GetFloat("TimeShowAdsIngame", 40); }
void BridgeController::SetTimeShowAdsIngame(float value) { Prefs().SetFloat("TimeShowAdsIngame", value); }
// This key lacks the "Is" of the method name, as do the two install-game keys further down.
bool BridgeController::IsShowAdsPlay() const { return GetBool("ShowAdsPlay", 0); }
void BridgeController::SetIsShowAdsPlay(bool value) { SetBool("ShowAdsPlay", value); }
bool BridgeController::OpenAdsOnAwake() const { return GetBool("OpenAdsOnAwake", 1); }
void BridgeController::SetOpenAdsOnAwake(bool value) { SetBool("OpenAdsOnAwake", value); }
// The key has two trailing blanks; installs in the field have it so.
bool BridgeController::CanShowNativeAds() const { return GetBool("CanShowNativeAds  ", 1); }
// Must use the same two trailing blanks as the getter, or the written value would land under a key
// that is not read.
void BridgeController::SetCanShowNativeAds(bool value) { SetBool("CanShowNativeAds  ", value); }
float BridgeController::TimeRefreshNative() const { return Prefs().GetFloat("TimeRefreshNative", 15); }
void BridgeController::SetTimeRefreshNative(float value) { Prefs().SetFloat("TimeRefreshNative", value); }
bool BridgeController::IsRewardRateGame() const { return GetBool("IsRewardRateGame", 0); }
void BridgeController::SetIsRewardRateGame(bool value) { SetBool("IsRewardRateGame", value); }
int BridgeController::LevelShowAds() const { return Prefs().GetInt("LevelShowAds", 2); }
void BridgeController::SetLevelShowAds(int value) { Prefs().SetInt("LevelShowAds", value); }
int BridgeController::LevelCountShowAds() const { return Prefs().GetInt("LevelCountShowAds", 2); }
void BridgeController::SetLevelCountShowAds(int value) { Prefs().SetInt("LevelCountShowAds", value); }
bool BridgeController::IsFreeContinue() const { return GetBool("IsFreeContinue", 0); }
void BridgeController::SetIsFreeContinue(bool value) { SetBool("IsFreeContinue", value); }
int BridgeController::RewardedLevelPlayToday() const { return Prefs().GetInt("RewardedLevelPlayToday", 0); }
void BridgeController::SetRewardedLevelPlayToday(int value) {
  Prefs().SetInt("RewardedLevelPlayToday", value);
}
std::string BridgeController::DataGamePlay() const { return Prefs().GetString("DataGamePlay", ""); }
void BridgeController::SetDataGamePlay(std::string_view value) { Prefs().SetString("DataGamePlay", value); }
int BridgeController::simulateCountAll() const { return Prefs().GetInt("SimulateCountAll", 0); }
void BridgeController::SetsimulateCountAll(int value) { Prefs().SetInt("SimulateCountAll", value); }
bool BridgeController::IsShowInstallGame() const { return GetBool("ShowInstallGame", 0); }
void BridgeController::SetIsShowInstallGame(bool value) { SetBool("ShowInstallGame", value); }
bool BridgeController::IsCheckShowInstallGame() const { return GetBool("CheckShowInstallGame", 0); }
void BridgeController::SetIsCheckShowInstallGame(bool value) { SetBool("CheckShowInstallGame", value); }

namespace {

// One remote value, read with the type its setting wants. A key the fetch
// did not bring leaves the setting alone (the service's answer for a missing
// key is not a value); so does a value of the wrong type, with a warning.
class RemoteReader {
 public:
  // Keeps references to both arguments, so a reader must not outlive them. GetData uses it only as
  // a local variable.
  RemoteReader(const engine::services::RemoteConfigService& rc, const std::string& platform)
      : rc_(rc), platform_(platform) {}

  // Looks up the key, converts the value through `read`, and writes `out` only when both steps
  // succeed. The result tells the caller whether `out` holds a fresh value, so it must be tested
  // before `out` is stored.
  template <typename T, typename Read>
  bool Get(const char* key, const char* expected, Read read, T& out) const {
    // The prefix is joined without a separator: a prefix "x_" gives "x_showadsAOA", while "x"
    // would give "xshowadsAOA".
    const std::string full = platform_ + key;
    auto value = rc_.GetValue(full);
    if (!value.Present()) {
      engine::Log::Info(engine::Cat("Remote config: ", full, " is not set; the stored setting stays"));
      return false;
    }
    // `read` returns an optional, and an empty one means the value has the wrong type. This
    // differs from an absent key, which is normal and logged only as information.
    auto v = read(value);
    if (!v) {
      engine::Log::Warning(engine::Cat("Remote config: ", full, " is not ", expected, " (",
                                       value.Json().dump(), "); the stored setting stays"));
      return false;
    }
    // Converts from the type that was read to the type of the setting, such as a 64-bit integer to
    // float or a truncated double to int.
    out = static_cast<T>(*v);
    return true;
  }
  bool Bool(const char* key, bool& out) const {
    // The generic lambda spares naming the value type that the service returns.
    return Get(
        key, "true or false", [](const auto& v) { return v.AsBool(); }, out);
  }
  // A 64-bit integer, converted to float seconds.
  bool LongAsFloat(const char* key, float& out) const {
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded, which does
    // not matter for intervals in seconds.
    return Get(
        key, "a whole number", [](const auto& v) { return v.AsLong(); }, out);
  }
  // A double, truncated toward zero to a 32-bit integer.
  bool DoubleAsInt(const char* key, int& out) const {
    auto read = [](const auto& v) -> std::optional<double> {
      auto d = v.AsDouble();
      // The range is tested after truncation and before the cast to int, because casting a double
      // outside the int range is undefined. Writing it as a negated "inside" test also rejects
      // NaN, for which both comparisons are false.
      if (!d || !(std::trunc(*d) >= INT_MIN && std::trunc(*d) <= INT_MAX)) return std::nullopt;
      // 2.9 becomes 2 and -2.9 becomes -2; 2147483647.9 still fits, as 2147483647.
      return std::trunc(*d);
    };
    return Get(key, "a number in the 32-bit range", read, out);
  }

 private:
  const engine::services::RemoteConfigService& rc_;
  // A reference, not a copy, so the string passed to GetData must stay alive while the reader is
  // in use.
  const std::string& platform_;
};

}  // namespace

void BridgeController::GetData(const std::string& platform) {
  // Without the service nothing is written, so the settings keep their stored values or defaults.
  auto* rc = engine::services::RemoteConfig();
  if (!rc) {
    engine::Log::Warning("Remote config: no remote-configuration service; the ad settings stay");
    return;
  }
  RemoteReader remote(*rc, platform);
  // The three variables are shared by the calls below. After a failed read they still hold the
  // value of an earlier key, which is why each setter runs only when its read returned true.
  bool b = false;
  int i = 0;
  float f = 0;
  if (remote.Bool("showadsAOA", b)) SetCanShowAOA(b);
  // The count is read as a double, so a remote 3.7 is stored as 3 instead of being refused.
  if (remote.DoubleAsInt("countShowAOA", i)) SetCountShowAOA(i);
  if (remote.Bool("showadsAOAInter", b)) SetCanShowAOAInter(b);
  // The remote names do not always resemble their settings: "firstTime" feeds OpenAdsOnAwake.
  if (remote.Bool("firstTime", b)) SetOpenAdsOnAwake(b);
  if (remote.Bool("showAdsPlay", b)) SetIsShowAdsPlay(b);
  // The interval must be a whole number of seconds. The spelling of the key is part of the lookup
  // and has to match the remote side.
  if (remote.LongAsFloat("timeIntersitialDefault", f)) SetTimeShowAds(f);
  if (remote.Bool("showadsingame", b)) SetCanShowAdsIngame(b);
  // Update notices the changed store count and rereads both idle settings on its next frame, so a
  // new interval works without a restart.
  if (remote.LongAsFloat("timeshowadsingame", f)) SetTimeShowAdsIngame(f);
  if (remote.Bool("allowShowNative", b)) SetCanShowNativeAds(b);
  if (remote.LongAsFloat("timeRefreshNative", f)) SetTimeRefreshNative(f);
  // Logs the setting as read back from the store, so the line shows the value in force even when
  // the remote key was absent.
  engine::Log::Info(
      engine::Cat("CanShowAdsIngame : ", CanShowAdsIngame() ? "True" : "False", "       showadsingame"));
}

}  // namespace Corvane::Bridge
