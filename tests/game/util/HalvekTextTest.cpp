// Text resources shipped with the game.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/util/Halvek.h"

namespace fs = std::filesystem;
using Corvane::Halvek;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Points the content roots at a temporary folder with a few small files for the length of one
// test, then restores the saved roots.
class TextResources : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = engine::paths::ContentRoots();
    // The process id keeps test runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("tw-text-" + std::to_string(getpid()));
    fs::create_directories(root_ / "Data");
    Write("Data/Mission.json", R"([{"id": 1}])");
    Write("Data/Notes.txt", "Ghi chú");
    Write("Data/Empty.txt", "");
    // Just the first bytes of a PNG; the test needs a file that exists but isn't text.
    Write("Data/Picture.png", "\x89PNG");
    engine::paths::SetContentRoots({root_.string()});
  }
  void TearDown() override {
    engine::paths::SetContentRoots(savedRoots_);
    fs::remove_all(root_);
  }
  void Write(const std::string& rel, const std::string& text) {
    // Binary mode keeps the bytes as given, and the stream closes at the end of the statement,
    // before a test reads the file.
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }

  std::vector<std::string> savedRoots_;
  fs::path root_;
};

}  // namespace

// Names are given without an extension. An empty file counts as found and gives an empty string,
// while a miss gives nullopt and logs nothing.
TEST_F(TextResources, GetDataResourceGivesTextOrNothing) {
  LogCapture log;
  EXPECT_EQ(Halvek::GetDataResource("Data/Mission"), R"([{"id": 1}])");
  EXPECT_EQ(Halvek::GetDataResource("Data/Notes"), "Ghi chú");
  EXPECT_EQ(Halvek::GetDataResource("Data/Empty"), "");
  EXPECT_EQ(Halvek::GetDataResource("Data/Missing"), std::nullopt);
  EXPECT_EQ(Halvek::GetDataResource("Data/Picture"), std::nullopt) << "an image is not a text resource";
  // The leading parent step isn't dropped, though Data/Mission alone would be found.
  EXPECT_EQ(Halvek::GetDataResource("../Data/Mission"), std::nullopt);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(TextResources, LoadStringTreatsEmptyAsAbsentAndLogsAMissingResource) {
  LogCapture log;
  EXPECT_EQ(Halvek::LoadString(engine::paths::Join("Data", "Notes")), "Ghi chú");
  // The file exists, so the result is nullopt but no error is logged; only the missing resource
  // below logs one.
  EXPECT_EQ(Halvek::LoadString("Data/Empty"), std::nullopt);
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(Halvek::LoadString("Data/DealsOfTheDay"), std::nullopt);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Data/DealsOfTheDay"));
}
