// Build settings: the shipped file, the player's override, typed getters.
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
namespace settings = engine::settings;

namespace {

// Writes a shipped file and an override file, loads both with Reload and reads them back through
// typed getters with dotted keys. The loaded values are shared by the whole process and stay until
// the next Reload, so a test writes its files first and reloads after. Where a LogCapture is
// created decides whether it sees the lines from loading or only those from the getters.
constexpr const char* kShipped = R"({
  // comments are allowed
  "ads": { "bannerId": "banner-1", "retries": 6, "ratio": 0.5, "enabled": true, "tags": ["a"] },
  "secret": "s3cr3t-value",
  "big": 3000000000,
  "huge": 1e300,
  "fraction": 2.5
})";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = engine::paths::ContentRoots();
    // The process id keeps test programs running side by side out of each other's folder.
    root_ = fs::temp_directory_path() / ("tw-settings-" + std::to_string(getpid()));
    fs::create_directories(root_);
    engine::paths::SetContentRoots({root_.string()});
    // The override lives in the data folder, outside root_, so it needs its own removal; one left
    // behind would be merged into the next test.
    fs::remove(overridePath_);
  }
  void TearDown() override {
    fs::remove(overridePath_);
    engine::paths::SetContentRoots(savedRoots_);
    fs::remove_all(root_);
    // Comes last, once the roots are back and the override is gone, so later tests do not see this
    // test's values.
    settings::Reload();
  }
  void Ship(const std::string& text) { std::ofstream(root_ / "Settings.json") << text; }
  void Override(const std::string& text) { std::ofstream(overridePath_) << text; }

  std::vector<std::string> savedRoots_;
  fs::path root_;
  fs::path overridePath_ = fs::path(engine::paths::DataDir()) / "settings.json";
};

}  // namespace

TEST_F(Settings, TypedGettersReadNestedKeysAndFallBackForMissingOnes) {
  Ship(kShipped);
  LogCapture log;
  settings::Reload();
  EXPECT_EQ(settings::GetString("ads.bannerId", "x"), "banner-1");
  EXPECT_EQ(settings::GetInt("ads.retries", -1), 6);
  EXPECT_FLOAT_EQ(settings::GetFloat("ads.ratio", -1), 0.5f);
  EXPECT_FLOAT_EQ(settings::GetFloat("ads.retries", -1), 6.f);
  EXPECT_TRUE(settings::GetBool("ads.enabled", false));
  EXPECT_TRUE(settings::Has("ads.tags"));

  EXPECT_EQ(settings::GetString("ads.missing", "fallback"), "fallback");
  EXPECT_EQ(settings::GetInt("nothing.here.at.all", 17), 17);
  // The path runs into a string halfway, which counts as a missing key, not a wrong type, and so
  // logs nothing.
  EXPECT_EQ(settings::GetString("secret.deeper", "d"), "d") << "a string has no children";
  EXPECT_FALSE(settings::Has("ads.missing"));
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(Settings, WrongTypesGiveTheDefaultWithAWarningNamingOnlyTheKey) {
  Ship(kShipped);
  settings::Reload();
  // Created after Reload, so the count below holds only what the getters log.
  LogCapture log;
  EXPECT_EQ(settings::GetInt("secret", 1), 1);
  // 2.5 cut to 2 would look just like the default; it is the warning count that shows the value
  // was refused.
  EXPECT_EQ(settings::GetInt("fraction", 2), 2);
  // 3000000000 is above the int limit of 2147483647, so the default is given instead of a wrapped
  // number.
  EXPECT_EQ(settings::GetInt("big", 3), 3);
  // 1e300 fits a double but not a float, whose largest value is about 3.4e38.
  EXPECT_FLOAT_EQ(settings::GetFloat("huge", 4), 4.f);
  EXPECT_FLOAT_EQ(settings::GetFloat("ads.bannerId", 5), 5.f);
  EXPECT_TRUE(settings::GetBool("ads.retries", true));
  EXPECT_EQ(settings::GetString("ads.enabled", "s"), "s");
  EXPECT_EQ(settings::GetString("ads", "o"), "o");
  // One warning for each of the eight getter calls above.
  EXPECT_EQ(log.Count(LogLevel::Warning), 8);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "\"secret\""));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
}

TEST_F(Settings, OverrideFileMergesOverTheShippedValues) {
  Ship(kShipped);
  // The nested object is merged key by key: retries is replaced, extra added and bannerId kept.
  Override(R"({"ads": {"retries": 2, "extra": "new"}, "secret": null})");
  settings::Reload();
  EXPECT_EQ(settings::GetInt("ads.retries"), 2);
  EXPECT_EQ(settings::GetString("ads.extra"), "new");
  EXPECT_EQ(settings::GetString("ads.bannerId"), "banner-1") << "siblings of an overridden key stay";
  EXPECT_EQ(settings::GetString("secret", "gone"), "gone") << "null removes a shipped key";

  // Read once; a change on disk shows after Reload.
  Override(R"({"ads": {"retries": 9}})");
  EXPECT_EQ(settings::GetInt("ads.retries"), 2);
  settings::Reload();
  EXPECT_EQ(settings::GetInt("ads.retries"), 9);
}

TEST_F(Settings, BadOrMissingFilesLogAndFallBack) {
  struct Case {
    const char* name;
    const char* shipped;   // nullptr: no shipped file
    const char* override;  // nullptr: no override file
    LogLevel level;
    const char* fragment;
    int retries;  // expected GetInt("ads.retries", -1)
  };
  const Case cases[] = {
      {"no shipped file", nullptr, nullptr, LogLevel::Warning, "Settings.json not found", -1},
      {"shipped file broken", R"({"ads": {"retries": 6, "secret": "s3cr3t-value)", nullptr, LogLevel::Error,
       "is not valid JSON", -1},
      {"shipped file not an object", "[1, 2]", nullptr, LogLevel::Error, "must hold a JSON object", -1},
      {"override broken keeps shipped values", kShipped, R"({"secret": "s3cr3t-value-2" ,,})",
       LogLevel::Error, "settings.json is not valid JSON", 6},
      {"override not an object", kShipped, "\"s3cr3t\"", LogLevel::Error, "must hold a JSON object", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go first, since a nullptr in the case means the file must be absent, not left
    // over from the case before.
    fs::remove(root_ / "Settings.json");
    fs::remove(overridePath_);
    if (c.shipped) Ship(c.shipped);
    if (c.override) Override(c.override);
    LogCapture log;
    settings::Reload();
    // A broken override costs only itself, so the shipped 6 remains; with a broken shipped file
    // the default -1 comes back.
    EXPECT_EQ(settings::GetInt("ads.retries", -1), c.retries);
    EXPECT_TRUE(log.Has(c.level, c.fragment));
    // Broken text is not quoted in the log, because it may hold a secret value.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
  }
}

// Does not use the fixture, so it reads the content roots the test program itself runs with.
TEST(ShippedSettings, ParseCleanlyAndHoldTheCipherPassPhrase) {
  // Created before Reload, unlike in the getter test, so that any complaint while loading counts.
  LogCapture log;
  settings::Reload();
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_FALSE(settings::GetString("cipher.passPhrase").empty());
  EXPECT_FALSE(settings::GetString("app.productName").empty());
}
