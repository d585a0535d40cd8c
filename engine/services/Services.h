#pragma once
// The platform services the running game uses, in one set of slots. The game
// wires them once at start-up (the local implementations, chosen by settings
// and flags); a test installs its own (the recording ones) and gets the
// previous set back when its ScopedServices ends.
//
// A slot may be empty: code that finds no service does nothing (a test scene,
// a tool). Main thread only.
#include <memory>

#include "engine/net/Http.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/Consent.h"
#include "engine/services/Device.h"
#include "engine/services/Notifications.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/Share.h"
#include "engine/services/Store.h"

namespace engine::services {

struct ServiceSet {
  std::shared_ptr<net::HttpClient> http;
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<AttributionService> attribution;
  std::shared_ptr<RemoteConfigService> remoteConfig;
  std::shared_ptr<DeviceService> device;
  std::shared_ptr<AdsService> ads;
  std::shared_ptr<ConsentService> consent;
  std::shared_ptr<NotificationService> notifications;
  std::shared_ptr<StoreService> store;
  std::shared_ptr<ShareService> share;
};

// The installed set.
const ServiceSet& Installed();
// Replaces every slot; returns the set that was installed.
ServiceSet Install(ServiceSet set);

inline net::HttpClient* Http() { return Installed().http.get(); }
inline AnalyticsService* Analytics() { return Installed().analytics.get(); }
inline AttributionService* Attribution() { return Installed().attribution.get(); }
inline RemoteConfigService* RemoteConfig() { return Installed().remoteConfig.get(); }
inline DeviceService* Device() { return Installed().device.get(); }
inline AdsService* Ads() { return Installed().ads.get(); }
inline ConsentService* Consent() { return Installed().consent.get(); }
inline NotificationService* Notifications() { return Installed().notifications.get(); }
inline StoreService* Store() { return Installed().store.get(); }
inline ShareService* Share() { return Installed().share.get(); }

// Installs a set for the life of the scope, then puts the previous one back
// (and lets go of its own, stopping their workers).
class ScopedServices {
 public:
  explicit ScopedServices(ServiceSet set) : previous_(Install(std::move(set))) {}
  ~ScopedServices() { Install(std::move(previous_)); }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  ServiceSet previous_;
};

}  // namespace engine::services
