/*
 * Passes ad revenue and the start of attribution to the installed attribution service. The ad
 * controllers reach it through `instance`; InitSDK builds the configuration from the build's
 * settings, and the two tracking methods turn each network's own revenue data into one common
 * record. When no service is installed, the records are dropped.
 */
#include "game/analytics/AdjustManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/services/Services.h"

using engine::Cat;
using engine::Log;
namespace services = engine::services;

AdjustManager* AdjustManager::instance = nullptr;

void AdjustManager::Describe(engine::FieldTable<AdjustManager>& t) {
  t.Field("isDebugger", &AdjustManager::isDebugger);
}

// The latest object to wake takes over the pointer, in contrast to MaxController, where the first
// one keeps it.
void AdjustManager::Awake() { instance = this; }

void AdjustManager::OnDestroy() {
  // If a newer object has taken over, destroying the older one must leave the pointer alone.
  if (instance == this) instance = nullptr;
}

std::string AdjustManager::AppToken() { return engine::settings::GetString("attribution.appToken"); }

std::string AdjustManager::SocialAppId() { return engine::settings::GetString("attribution.socialAppId"); }

void AdjustManager::InitSDK() {
  const std::string token = AppToken();
  // Without a token nothing is configured or started; the error in the log is the only sign.
  if (token.empty()) {
    Log::Error("AppToken khong duoc null");
    return;
  }
  services::AttributionConfig config;
  config.appToken = token;
  // isDebugger switches three settings together: sandbox on, verbose logging, and no permission to
  // suppress the log level. A release build needs it false to report to production.
  config.sandbox = isDebugger;
  config.logLevel = isDebugger ? services::AttributionConfig::LogLevel::Verbose
                               : services::AttributionConfig::LogLevel::Info;
  config.allowSuppressLogLevel = !isDebugger;
  config.sendInBackground = true;
  config.costDataInAttribution = true;
  config.socialAppId = SocialAppId();
  if (auto* attribution = services::Attribution()) attribution->Start(config);
  Log::Info(Cat("Attribution started (", isDebugger ? "sandbox" : "production", ")"));
}

void AdjustManager::AdjustTrackAdRevenueAdmob(const services::AdapterResponseInfo& response,
                                              const services::AdValue& value, std::string_view adTypes,
                                              std::string_view adUnit) {
  services::AdRevenue record;
  record.source = "admob_sdk";
  // Single precision on purpose: the revenue is reported as the SDK's float.
  const float revenue = static_cast<float>(value.valueMicros) / 1000000.f;
  // The amount arrives in millionths of the currency unit, so 2500 becomes 0.0025.
  record.revenue = revenue;
  record.currency = value.currencyCode;
  record.network = response.adSourceName;
  record.unit = adUnit;
  record.placement = adTypes;
  if (auto* attribution = services::Attribution()) attribution->TrackAdRevenue(record);
}

void AdjustManager::AdjustTrackAdRevenueMAX(const services::ImpressionInfo& info) {
  Log::Info(Cat("Ad revenue ", info.revenue, " network ", info.networkName, " unit ", info.adUnitIdentifier,
                " placement ", info.placement));
  services::AdRevenue record;
  record.source = "applovin_max_sdk";
  // Not divided as in the method above: this network's amount is already in whole dollars.
  record.revenue = info.revenue;
  record.currency = "USD";
  record.unit = info.adUnitIdentifier;
  record.placement = info.placement;
  record.network = info.networkName;
  if (auto* attribution = services::Attribution()) attribution->TrackAdRevenue(record);
}

TW_REGISTER_COMPONENT(AdjustManager)
