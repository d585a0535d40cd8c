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
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"

namespace ads_test {
namespace {

namespace services = engine::services;
using engine::LogCapture;
using engine::LogLevel;

// Builds an argv from plain words. The pointers are taken only after the program name is inserted,
// since inserting can move the strings. They point into the local `words`, so they are valid only
// until this function returns.
CommandArgs Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "tumblewreck");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(AdNetworkSetup, TheFlagOverridesTheShippedSettingsAndAutoFollowsTheWindow) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tw-ad-setup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "ads.json").string();
  // The file names "local" so that its headless row shows an explicit network winning over the
  // "scripted" that a headless launch gets by itself.
  engine::resources::WriteFileAtomic(file, R"({"fillRate": 0.4, "network": "local"})");

  // Expected rates come from the shipped settings instead of a literal, so retuning those settings
  // does not break the rows.
  const services::LocalAdsSettings shipped = services::LocalAdsSettings::FromSettings();
  struct Case {
    std::vector<std::string> flags;
    bool headless;
    std::string network;
    float fillRate;
    // Text the warning must contain; null means that no warning at all may be logged.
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
  // Each bad value falls back to the shipped settings with a warning. A fill rate of 7 is
  // rejected, not clamped to 1: the row expects the shipped rate.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.empty() ? std::string("no flag") : c.flags.back());
    CommandArgs args = Parse(c.flags);
    // A missing file or broken JSON is not a command line error. Parsing succeeds, and the
    // complaint comes later from AdNetworkSetup as a warning.
    ASSERT_TRUE(args.error.empty()) << args.error;
    // Created anew for each row and after parsing, so the count of warnings covers AdNetworkSetup
    // alone.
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
    // The network is set directly, which leaves flags and window out of this test; only the wiring
    // is checked.
    setup.network = network;
    services::ServiceSet set = MakeLocalServices(queue, dir.string(), "", setup);
    // Comparing two booleans checks presence and absence at once: for "none" both ad casts must
    // give null, which they also do when there is no ads object.
    EXPECT_EQ(dynamic_cast<services::LocalAds*>(set.ads.get()) != nullptr, setup.network == "local");
    EXPECT_EQ(dynamic_cast<services::ScriptedAds*>(set.ads.get()) != nullptr, setup.network == "scripted");
    EXPECT_EQ(dynamic_cast<services::LocalConsent*>(set.consent.get()) != nullptr, setup.network == "local");
    if (setup.network != "local") {
      // The cast above would also be null for some other consent class, so this asserts that there
      // is no service at all.
      EXPECT_EQ(set.consent, nullptr) << "nobody could answer a form";
    }
    EXPECT_TRUE(set.analytics && set.attribution && set.remoteConfig && set.device);
  }
  // Each service set is destroyed at the end of its loop pass, so none is left holding the queue's
  // work when it closes.
  queue->Close();
  std::filesystem::remove_all(dir);
}

// The consent dialog asks the game's tables for its labels: the keys the
// engine asks for are the ones the content checker requires, and every other
// language has its own words for them.
TEST(AdNetworkSetup, TheConsentDialogsKeysAreTranslatedInEveryTable) {
  // The order matters: keys are compared by position with the engine's list.
  const std::string_view game[] = {textkeys::kConsentTitle, textkeys::kConsentBody, textkeys::kConsentNote,
                                   textkeys::kConsentAccept, textkeys::kConsentDecline};
  // This has to stop the test on a mismatch, because the loop below indexes the engine's array by
  // the size of this one.
  ASSERT_EQ(std::size(game), std::size(services::LocalConsentDialog::kTextKeys));
  for (std::size_t i = 0; i < std::size(game); ++i)
    EXPECT_EQ(game[i], services::LocalConsentDialog::kTextKeys[i]);
  auto english = GameLanguage::LoadTableOnly("English");
  ASSERT_TRUE(english);
  for (const char* language : GameLanguage::kLanguages) {
    auto table = GameLanguage::LoadTableOnly(language);
    ASSERT_TRUE(table) << language;
    for (std::string_view key : game) {
      const std::string text = table->getText(key);
      EXPECT_FALSE(text.empty()) << language << " " << key;
      // English is skipped because it would be compared with itself. For the others, text equal to
      // the English counts as untranslated, even where both languages might share a word.
      if (std::string_view(language) != "English") {
        EXPECT_NE(text, english->getText(key)) << language << " " << key << " is the English text";
      }
    }
  }
}

}  // namespace
}  // namespace ads_test
