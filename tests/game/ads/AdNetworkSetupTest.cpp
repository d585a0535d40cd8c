// Which ad network and consent service a launch gets, from the shipped
// settings, the --ad-network flag (inline JSON or a file) and whether there
// is a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/services/LocalAds.h"
#include "engine/services/LocalConsent.h"
#include "engine/services/ScriptedAds.h"
#include "game/core/CommandLine.h"
#include "game/core/Services.h"

namespace ads_test {
namespace {

namespace services = engine::services;
using engine::LogCapture;
using engine::LogLevel;

CommandArgs Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "tumblewreck");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(AdNetworkSetup, TheFlagOverridesTheShippedSettingsAndAutoFollowsTheWindow) {
  const auto dir = std::filesystem::temp_directory_path() / ("tw-ad-setup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "ads.json").string();
  engine::resources::WriteFileAtomic(file, R"({"fillRate": 0.4, "network": "local"})");

  const services::LocalAdsSettings shipped = services::LocalAdsSettings::FromSettings();
  struct Case {
    std::vector<std::string> flags;
    bool headless;
    std::string network;
    float fillRate;
    const char* warning;
  } cases[] = {
      {{}, false, "local", shipped.fillRate, nullptr},
      {{}, true, "scripted", shipped.fillRate, nullptr},
      {{"--ad-network", R"({"fillRate": 0.25})"}, false, "local", 0.25f, nullptr},
      {{"--ad-network", R"({"network": "none"})"}, false, "none", shipped.fillRate, nullptr},
      {{"--ad-network", file}, true, "local", 0.4f, nullptr},
      {{"--ad-network", (dir / "missing.json").string()}, false, "local", shipped.fillRate, "cannot read"},
      {{"--ad-network", "{not json"}, false, "local", shipped.fillRate, "is not JSON"},
      {{"--ad-network", R"({"fillRate": 7})"}, false, "local", shipped.fillRate, "outside 0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.empty() ? std::string("no flag") : c.flags.back());
    CommandArgs args = Parse(c.flags);
    ASSERT_TRUE(args.error.empty()) << args.error;
    LogCapture log;
    AdsSetup setup = AdNetworkSetup(args, c.headless);
    EXPECT_EQ(setup.network, c.network);
    EXPECT_FLOAT_EQ(setup.settings.fillRate, c.fillRate);
    if (c.warning) {
      EXPECT_TRUE(log.Has(LogLevel::Warning, c.warning));
    } else {
      EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(AdNetworkSetup, EachChoiceWiresItsNetworkAndConsentService) {
  auto queue = std::make_shared<engine::MainThreadQueue>();
  const auto dir = std::filesystem::temp_directory_path() / ("tw-ad-wire-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* network : {"local", "scripted", "none"}) {
    SCOPED_TRACE(network);
    AdsSetup setup;
    setup.network = network;
    services::ServiceSet set = MakeLocalServices(queue, dir.string(), "", setup);
    EXPECT_EQ(dynamic_cast<services::LocalAds*>(set.ads.get()) != nullptr, setup.network == "local");
    EXPECT_EQ(dynamic_cast<services::ScriptedAds*>(set.ads.get()) != nullptr, setup.network == "scripted");
    EXPECT_EQ(dynamic_cast<services::LocalConsent*>(set.consent.get()) != nullptr, setup.network == "local");
    if (setup.network != "local") {
      EXPECT_EQ(set.consent, nullptr) << "nobody could answer a form";
    }
    EXPECT_TRUE(set.analytics && set.attribution && set.remoteConfig && set.device);
  }
  queue->Close();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ads_test
