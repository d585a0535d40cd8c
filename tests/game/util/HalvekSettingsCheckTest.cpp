// The content checker and the settings: a broken settings file is reported
// by position only (its pass phrase must not reach the log), and settings of
// the wrong type are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/core/CheckContent.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Runs the content checker on a small content root of its own. SetUp builds the root and makes it
// the only one, Check writes a Settings.json into it and returns the log of one run, and TearDown
// brings back the roots and the settings.
class SettingsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so tests of this fixture don't share files.
    dir_ = fs::path(engine::paths::DataDir()) /
           ("settings-check-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Scenes");
    // A valid but empty list of scenes.
    std::ofstream(dir_ / "Scenes/Scenes.json") << "[]";
    saved_ = engine::paths::ContentRoots();
    engine::paths::SetContentRoots({dir_.string()});
  }
  void TearDown() override {
    // The roots come back before the reload; the other way round, the settings would be read again
    // while the test's root is still in place.
    engine::paths::SetContentRoots(saved_);
    engine::settings::Reload();
    fs::remove_all(dir_);
  }
  // The error lines of one content check with this Settings.json.
  LogCapture* Check(const std::string& settings) {
    std::ofstream(dir_ / "Settings.json") << settings;
    engine::settings::Reload();
    // The capture starts after the reload, so it holds only what the checker logs. The returned
    // pointer is valid until the next Check or the end of the test, since log_ owns the capture.
    log_ = std::make_unique<LogCapture>();
    engine::World world;
    CheckContent(world);
    return log_.get();
  }

  fs::path dir_;
  std::vector<std::string> saved_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace

TEST_F(SettingsCheck, ABrokenSettingsFileIsReportedByPositionOnly) {
  // The stray word follows directly after the pass phrase, so an error message that quoted the
  // text around the fault would give the phrase away.
  LogCapture* log = Check(R"({"app": {"productName": "Tumblewreck"},
    "cipher": {"passPhrase": "Sesame-7731" oops}})");
  EXPECT_TRUE(log->Has(LogLevel::Error, "Settings.json is not valid JSON (near byte"));
  for (auto& line : log->Lines()) EXPECT_EQ(line.text.find("Sesame-7731"), std::string::npos) << line.text;
}

// Each case writes new settings and expects either one settings error containing the given text or
// none.
TEST_F(SettingsCheck, SettingsOfTheWrongTypeAreReported) {
  struct Case {
    const char* settings;
    const char* error;  // empty: no error line
  };
  const Case cases[] = {
      {R"({"app": {"productName": "Tumblewreck"}, "cipher": {"passPhrase": "abc"}})", ""},
      {R"({"app": {"productName": "Tumblewreck"}, "cipher": {"passPhrase": 42}})",
       "\"cipher.passPhrase\" is not a string"},
      {R"({"app": {"productName": "Tumblewreck"}, "cipher": {"passPhrase": ["a"]}})",
       "\"cipher.passPhrase\" is not a string"},
      {R"({"app": {"productName": "Tumblewreck"}})", "\"cipher.passPhrase\" is missing"},
      {R"({"app": {"productName": "../../escaped"}, "cipher": {"passPhrase": "abc"}})",
       "\"app.productName\" must be a plain folder name"},
      {R"({"app": {"productName": 7}, "cipher": {"passPhrase": "abc"}})",
       "\"app.productName\" must be a plain folder name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    LogCapture* log = Check(c.settings);
    // This fixture has no catalogs; only the settings lines count here.
    int settingsErrors = 0;
    // Adds 1 for each error line that begins with the prefix of the settings checks.
    for (auto& line : log->Lines())
      settingsErrors += line.level == LogLevel::Error && line.text.starts_with("Settings:");
    // Looks at the first character of the text, which is the terminator if no error is expected.
    EXPECT_EQ(settingsErrors, *c.error ? 1 : 0);
    if (*c.error) {
      EXPECT_TRUE(log->Has(LogLevel::Error, c.error));
    }
    // Here the value itself must stay out of the log, in the cases with a sound phrase as well as
    // in those with an error elsewhere.
    for (auto& line : log->Lines()) EXPECT_EQ(line.text.find("abc"), std::string::npos) << line.text;
  }
}
