#pragma once
// Types shared by everything that reports to analytics: the kinds of ad
// event (the event name of each is in AnalyticsManager's table; the native
// kinds have none) and event parameters of mixed types.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Corvane::Bridge {

enum class AdsEvent {
  RewardLoad = 0,
  RewardClick = 1,
  RewardShow = 2,
  RewardFail = 3,
  RewardComplete = 4,
  InterFail = 5,
  InterImpression = 6,
  InterLoad = 7,
  InterShow = 8,
  InterClick = 9,
  InterAdmobFail = 10,
  InterAdmobLoad = 11,
  InterAdmobShow = 12,
  InterAdmobClick = 13,
  NativeFail = 14,
  NativeLoad = 15,
  NativeShow = 16,
  NativeClick = 17,
  AoaLoad = 18,
  AoaFail = 19,
  AoaShow = 20,
};

inline constexpr int kAdsEventCount = 21;

// The kind's own name ("RewardLoad").
std::string_view AdsEventKindName(AdsEvent kind);

}  // namespace Corvane::Bridge

// A parameter value as game code has it. Integers are sent as 64-bit
// integers, floats as doubles, texts as texts, anything else as its text.
using AnalyticsParamValue = std::variant<std::string, const char*, float, double, std::int32_t, std::int64_t,
                                         std::uint32_t, std::uint64_t, bool>;
// Parameters in the order they are sent.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsParamValue>>;
