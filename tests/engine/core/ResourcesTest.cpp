// Content lookup, file helpers, data folders and the log.
#include "engine/core/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Works on real files to check lookup, reading, listing and atomic writing, then the path and log
// helpers. The fixture gives each of its tests an empty folder with two content roots; WriteAll
// fills it, and the tests ask for resources by a name relative to a root, usually without
// extension. Content roots, environment variables and the log are shared by the whole process, so
// tests put back what they change or measure only the difference.
void WriteAll(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  // The unnamed stream closes at the end of this statement, so the bytes can be read by the next
  // one. Binary mode keeps them unchanged.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// Two content roots in a private folder; the previous roots come back after.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before SetContentRoots below, which replaces the list that TearDown has to
    // restore.
    savedRoots_ = paths::ContentRoots();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The test's own name in the folder keeps tests of this fixture out of each other's files.
    base_ = fs::path(paths::DataDir()) / ("resources-" + name);
    // Clears what an interrupted earlier run may have left; the directory listing in the atomic
    // write test relies on an empty start.
    fs::remove_all(base_);
    first_ = base_ / "content";
    second_ = base_ / "generated";
    fs::create_directories(first_);
    fs::create_directories(second_);
    paths::SetContentRoots({first_.string(), second_.string()});
  }
  void TearDown() override {
    paths::SetContentRoots(savedRoots_);
    // With an error code, a failed cleanup does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  std::vector<std::string> savedRoots_;
  fs::path base_, first_, second_;
};

TEST_F(ResourcesTest, LoadJsonParsesAFileAndNamesABrokenOne) {
  WriteAll(first_ / "Data/Pose.json", R"({"arm": [1, 2.5], "name": "Stick"})");
  auto pose = resources::LoadJson("Data/Pose");
  ASSERT_TRUE(pose);
  EXPECT_EQ((*pose)["arm"][1], 2.5);
  EXPECT_EQ((*pose)["name"], "Stick");

  // 1e999 overflows a double: the parser reports that with another exception
  // type than a syntax error, and it must not escape.
  for (const char* text : {R"({"arm": [1, 2)", "not json at all", "", R"({"big": 1e999})"}) {
    SCOPED_TRACE(text);
    WriteAll(first_ / "Data/Broken.json", text);
    LogCapture log;
    EXPECT_FALSE(resources::LoadJson("Data/Broken"));
    // The line must hold the full path of the file, not just the resource name, since several
    // roots could supply it.
    EXPECT_TRUE(log.Has(LogLevel::Error, (first_ / "Data/Broken.json").string()));
  }

  LogCapture log;
  EXPECT_FALSE(resources::LoadJson("Data/Missing"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "callers word the missing-file line themselves";
}

TEST_F(ResourcesTest, FindSearchesRootsThenExtensionsInOrder) {
  WriteAll(first_ / "Text/Hello.txt", "first txt");
  WriteAll(second_ / "Text/Hello.json", "\"second json\"");
  WriteAll(second_ / "Text/Only.txt", "second only");
  WriteAll(first_ / "Text/Plain", "no extension");

  // The first root wins even over a better extension in a later root.
  EXPECT_EQ(resources::Find("Text/Hello", {".json", ".txt"}), (first_ / "Text/Hello.txt").string());
  EXPECT_EQ(resources::LoadText("Text/Hello"), "first txt");
  EXPECT_EQ(resources::LoadText("Text/Only"), "second only");
  // A file without any extension is found under its bare name.
  EXPECT_EQ(resources::LoadText("Text/Plain"), "no extension");
  EXPECT_FALSE(resources::LoadText("Text"));  // a folder is not a resource
  // Hello exists in both roots, but not with an extension from the list, so nothing is found.
  EXPECT_FALSE(resources::Find("Text/Hello", {".png"}));
}

TEST_F(ResourcesTest, FindRefusesPathsThatLeaveTheContentRoots) {
  // Lies beside the two roots, so "../secret" points at a file that exists: a refusal below cannot
  // be mistaken for a missing file.
  WriteAll(base_ / "secret.json", "{}");
  // Also creates Data, so that "Data/../../secret" goes down through a real folder before climbing
  // out of the root.
  WriteAll(first_ / "Data/Inside.json", "{}");
  // Control case: the same call succeeds for a path that stays inside.
  ASSERT_TRUE(resources::Find("Data/Inside", {".json"}));
  for (std::string path : {std::string("../secret"), std::string("Data/../../secret"),
                           (base_ / "secret").string(), std::string("")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(resources::Find(path, {".json"}));
    EXPECT_FALSE(resources::LoadJson(path));
    EXPECT_FALSE(resources::LoadText(path));
  }
}

TEST_F(ResourcesTest, ListFolderMergesRootsSortedAndRecursive) {
  WriteAll(first_ / "Level/Map2.json", "{}");
  WriteAll(first_ / "Level/Map1.json", "{}");
  WriteAll(second_ / "Level/Map1.json", "{}");  // same resource in both roots
  WriteAll(second_ / "Level/Extra/Map3.json", "{}");
  WriteAll(first_ / "Level/readme.txt", "");
  WriteAll(first_ / "Levels/Other.json", "{}");  // a sibling with a longer name

  // Map1 is in both roots but listed once, and Extra sorts before Map1. The .txt file is left out
  // without an explicit extension, and Levels/Other must not match just because its folder name
  // starts with "Level".
  EXPECT_EQ(resources::ListFolder("Level"),
            (std::vector<std::string>{"Level/Extra/Map3", "Level/Map1", "Level/Map2"}));
  EXPECT_EQ(resources::ListFolder("Level", ".txt"), (std::vector<std::string>{"Level/readme"}));
  EXPECT_TRUE(resources::ListFolder("Nothing").empty());
}

TEST_F(ResourcesTest, WriteFileAtomicReplacesWholeFilesOrReportsFailure) {
  const fs::path file = base_ / "save.json";
  // 21 bytes, longer than the 12 written next, so a leftover tail would show if the old file were
  // overwritten without being cut.
  ASSERT_TRUE(resources::WriteFileAtomic(file.string(), "first version, longer"));
  // The length is given because a string built from the bare literal would stop at the zero byte:
  // 6 + 1 + 5 = 12.
  ASSERT_TRUE(resources::WriteFileAtomic(file.string(), std::string("second\0bytes", 12)));
  EXPECT_EQ(resources::ReadFile(file.string()), std::string("second\0bytes", 12));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  fs::create_directories(base_ / "a folder");
  struct Case {
    const char* name;
    fs::path target;
  };
  // One target lacks its parent folder, which is not created for it; the other is itself a folder,
  // which a file may not replace.
  for (const Case& c : {Case{"missing folder", base_ / "missing/save.json"},
                        Case{"target is a folder", base_ / "a folder"}}) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(resources::WriteFileAtomic(c.target.string(), "data"));
    EXPECT_TRUE(log.Has(LogLevel::Error, c.target.string()));
  }
  EXPECT_TRUE(fs::is_directory(base_ / "a folder"));
  EXPECT_FALSE(resources::ReadFile((base_ / "no such file").string()));
  // No temporary file is left behind, after success or failure.
  std::vector<std::string> names;
  // Lists the whole folder, so a leftover under any temporary name is caught, not only the ".tmp"
  // one checked above.
  for (auto& e : fs::directory_iterator(base_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a folder", "content", "generated", "save.json"}));
}

// Another local program may plant links in the data folder: at the name a
// temporary file once had, or at the target itself. Neither is written
// through; the target becomes a file of its own.
TEST_F(ResourcesTest, WriteFileAtomicNeverWritesThroughAPlantedLink) {
  const fs::path outside = base_ / "outside";
  fs::create_directories(outside);
  fs::create_directories(base_ / "data");
  WriteAll(outside / "victim", "precious");
  WriteAll(outside / "victim2", "precious too");
  fs::create_symlink(outside / "victim", base_ / "data/save.json.tmp");
  fs::create_symlink(outside / "victim2", base_ / "data/link.json");
  EXPECT_TRUE(resources::WriteFileAtomic((base_ / "data/save.json").string(), "mine"));
  EXPECT_TRUE(resources::WriteFileAtomic((base_ / "data/link.json").string(), "mine too"));
  EXPECT_EQ(resources::ReadFile((outside / "victim").string()), "precious");
  EXPECT_EQ(resources::ReadFile((outside / "victim2").string()), "precious too");
  EXPECT_EQ(resources::ReadFile((base_ / "data/save.json").string()), "mine");
  // is_symlink looks at the link itself. Reading the text back would follow a link, so it alone
  // could not tell a new file from a write through the old link.
  EXPECT_FALSE(fs::is_symlink(base_ / "data/link.json"));
  EXPECT_EQ(resources::ReadFile((base_ / "data/link.json").string()), "mine too");
}

TEST_F(ResourcesTest, PathsJoinAndMakeDirs) {
  EXPECT_EQ(paths::Join("a/b", "c.json"), "a/b/c.json");
  EXPECT_EQ(paths::Join("a/b/", "c"), "a/b/c");

  EXPECT_TRUE(paths::MakeDirs((base_ / "x/y/z").string()));
  EXPECT_TRUE(fs::is_directory(base_ / "x/y/z"));
  // Success means the folder exists afterwards, not that this call made it.
  EXPECT_TRUE(paths::MakeDirs((base_ / "x/y/z").string()));  // already there
  WriteAll(base_ / "plain", "file");
  // "plain" is a file, so no folder can be made beneath it.
  EXPECT_FALSE(paths::MakeDirs((base_ / "plain/sub").string()));

  const std::string cache = paths::CacheDir();
  EXPECT_EQ(cache, paths::Join(paths::DataDir(), "cache"));
  // Nothing here created the folder beforehand, so CacheDir is expected to return one that exists.
  EXPECT_TRUE(fs::is_directory(cache));
}

TEST(PathsTest, DefaultDataDirFollowsXdgThenHome) {
  // Copies the text, since setenv may invalidate the pointer from getenv. nullopt keeps an unset
  // variable apart from an empty one, so restore can bring back either.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(paths::DefaultDataDir("game"), "/xdg/data/game");
  // An empty variable counts as unset, otherwise the result would be "/game".
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(paths::DefaultDataDir("game"), "/home/player/.local/share/game");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(paths::DefaultDataDir("game"), "/home/player/.local/share/game");

  // The checks above are EXPECTs, which do not end the test, so these restores run even after a
  // mismatch.
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

TEST(LogTest, CaptureSeesLinesByLevelWhileItLives) {
  // The count runs for the whole process and includes errors from earlier tests, so only the
  // increase is checked.
  const int errorsBefore = Log::ErrorCount();
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("loading Map1");
    Log::Warning("slow frame 40 ms");
    Log::Error("Amount_Open : 3    2");
    EXPECT_EQ(inner.Lines().size(), 3u);
    EXPECT_EQ(inner.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(inner.Lines()[1].text, "slow frame 40 ms");
    EXPECT_EQ(inner.Count(LogLevel::Info), 1);
    EXPECT_EQ(inner.Count(LogLevel::Error), 1);
    EXPECT_TRUE(inner.Has(LogLevel::Error, "Amount_Open"));
    EXPECT_FALSE(inner.Has(LogLevel::Info, "Amount_Open")) << "Has matches the level too";
    inner.Clear();
    EXPECT_TRUE(inner.Lines().empty());
  }
  Log::Error("after inner capture ended");  // must not reach the destroyed capture
  // Three lines from the inner block and one after it make four: nested captures both receive
  // lines, and clearing the inner one leaves the outer alone.
  EXPECT_EQ(outer.Lines().size(), 4u);
  EXPECT_EQ(Log::ErrorCount(), errorsBefore + 2);
}

TEST(LogTest, FileGetsEveryLevelEvenWhenQuiet) {
  const std::string path = paths::Join(paths::DataDir(), "log-test.txt");
  std::filesystem::remove(path);
  ASSERT_TRUE(Log::OpenFile(path));
  Log::Info("an info line");
  Log::Error("an error line");
  // Closing comes before reading so the lines are in the file; the line logged after it must not
  // appear there.
  Log::CloseFile();
  Log::Info("after close");
  std::ifstream in(path);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[info] an info line\n[error] an error line\n");

  // Opening does not create missing parent folders, and logging must keep working after the
  // failure.
  EXPECT_FALSE(Log::OpenFile(paths::Join(paths::DataDir(), "no/such/folder/log.txt")));
  Log::Error("still fine without a file");
}

}  // namespace
}  // namespace engine
