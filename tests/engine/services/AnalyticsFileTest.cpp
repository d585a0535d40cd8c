// The local analytics and attribution files: what a line holds, and that
// every line stays whole and parseable whatever happens to the writer (a
// full disk, a read-only folder, a kill in the middle of a write).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalAttribution.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Drives the analytics and attribution writers against files in a private temporary folder, then
// reads those files back as raw text or as parsed JSON lines. Each writer is flushed, destroyed or
// killed before its file is read, because events are queued first. Checks that need a lower
// privilege, a file size limit or a violent death run in a forked child, which shares only the
// file system with the test. A child reports through its exit code, since a gtest failure recorded
// there would not reach the parent; a child ended by a signal comes back as the negated signal
// number, for example -9 for SIGKILL.
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips the exit handlers and static destructors copied from the parent. Objects local to
  // the body are already destroyed, because body() returns first.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Every line of the file, parsed; `bad` counts lines that are not JSON.
std::vector<Json> ReadLines(const fs::path& file, int* bad = nullptr) {
  std::vector<Json> out;
  std::ifstream in(file);
  std::string line;
  // getline also returns a last piece without a newline, so a cut tail counts as bad unless it
  // happens to be valid JSON. An empty line counts as bad too.
  while (std::getline(in, line)) {
    try {
      out.push_back(Json::parse(line));
    } catch (const Json::parse_error&) {
      // Adds to the caller's count without resetting it, so the caller starts it at 0.
      if (bad) ++*bad;
    }
  }
  return out;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnalyticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes running side by side, the counter separates tests
    // within one process: process 4321 uses tw-analytics-4321-0, then tw-analytics-4321-1.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("tw-analytics-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / LocalAnalytics::kFileName;
  }
  void TearDown() override {
    InstallWallClock(nullptr);
    // Deleting the entries of a folder needs write permission on it, so this has to come before
    // remove_all.
    fs::permissions(dir_, fs::perms::owner_all);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_, file_;
};

TEST_F(AnalyticsFileTest, EachEventAndPropertyIsOneTypedLine) {
  auto clock = std::make_unique<FakeWallClock>();
  // Milliseconds since the Unix epoch: the last three digits become .123 in the expected time, and
  // the seconds before them give 18:05:09 on 2026-03-07.
  clock->SetUtcNow(WallClock::TimePoint(std::chrono::milliseconds(1772906709123)));
  InstallWallClock(std::move(clock));
  {
    LocalAnalytics analytics(file_.string());
    analytics.LogEvent("app_open");
    analytics.SetUserId("device-1");
    // The newline inside item_name would split the record in two if it were written unescaped, and
    // 1 << 40 does not fit in 32 bits.
    analytics.LogEvent("start_level", {{"level", std::int64_t{5}},
                                       {"value", 1.5},
                                       {"item_name", std::string("level7 \"quoted\"\n")},
                                       {"big", std::int64_t{1} << 40}});
    analytics.SetUserProperty("level_reach", "1");
    analytics.SetCollectionEnabled(false);
    analytics.LogEvent("while_off");
    analytics.SetUserProperty("while_off", "x");
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("back_on");
  }  // the destructor writes what is queued
  int bad = 0;
  auto lines = ReadLines(file_, &bad);
  EXPECT_EQ(bad, 0);
  // The four are app_open, start_level, level_reach and back_on. SetUserId writes no line of its
  // own; it shows in the user_id of later lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["time"], "2026-03-07T18:05:09.123Z");
  EXPECT_EQ(lines[0]["type"], "event");
  EXPECT_EQ(lines[0]["name"], "app_open");
  EXPECT_EQ(lines[0]["params"], Json::array());
  EXPECT_TRUE(lines[0]["user_id"].is_null()) << "no user id before it is set";

  const Json& p = lines[1]["params"];
  ASSERT_EQ(p.size(), 4u);
  const std::vector<std::tuple<const char*, const char*, Json>> expected = {
      {"level", "int", 5},
      {"value", "double", 1.5},
      {"item_name", "string", "level7 \"quoted\"\n"},
      {"big", "int", std::int64_t{1} << 40}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto& [name, type, value] = expected[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(p[i]["name"], name) << "parameters keep their order";
    EXPECT_EQ(p[i]["type"], type);
    EXPECT_EQ(p[i]["value"], value);
  }
  // Json compares 5 and 5.0 as equal, so the value checks above cannot tell an integer from a
  // double; these two can.
  EXPECT_TRUE(p[0]["value"].is_number_integer());
  EXPECT_TRUE(p[1]["value"].is_number_float());
  EXPECT_EQ(lines[1]["user_id"], "device-1");

  EXPECT_EQ(lines[2]["type"], "user_property");
  EXPECT_EQ(lines[2]["name"], "level_reach");
  EXPECT_EQ(lines[2]["value"], "1");
  EXPECT_EQ(lines[3]["name"], "back_on") << "nothing is kept while collection is off";
}

TEST_F(AnalyticsFileTest, AttributionWritesItsStartAndRevenueButNotTheToken) {
  const fs::path file = dir_ / LocalAttribution::kFileName;
  {
    LocalAttribution attribution(file.string());
    LogCapture log;
    attribution.TrackAdRevenue({"admob_sdk", 1, "USD", "n", "u", "p"});
    attribution.TrackAdRevenue({"admob_sdk", 2, "USD", "n", "u", "p"});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning for records before the start";
    AttributionConfig config;
    config.appToken = "abcdefghijkl";
    config.sandbox = true;
    config.logLevel = AttributionConfig::LogLevel::Verbose;
    config.socialAppId = "123456789012345";
    attribution.Start(config);
    // The second Start must add nothing: two starts and three revenue records end as two lines,
    // because the records before the start are discarded.
    attribution.Start(config);
    attribution.TrackAdRevenue({"admob_sdk", 0.0015, "EUR", "Network", "unit-1", "AOA"});
  }
  // Searches the raw text, not the parsed fields, so the token is found under whatever key it
  // might appear.
  const std::string text = ReadAll(file);
  EXPECT_EQ(text.find("abcdefghijkl"), std::string::npos) << "the app token reached the file";
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["type"], "start");
  EXPECT_EQ(lines[0]["environment"], "sandbox");
  EXPECT_EQ(lines[0]["log_level"], "verbose");
  EXPECT_EQ(lines[0]["app_token_set"], true);
  EXPECT_EQ(lines[0]["social_app_id"], "123456789012345");
  EXPECT_EQ(lines[1]["type"], "ad_revenue");
  EXPECT_EQ(lines[1]["source"], "admob_sdk");
  EXPECT_DOUBLE_EQ(lines[1]["revenue"].get<double>(), 0.0015);
  EXPECT_EQ(lines[1]["currency"], "EUR");
  EXPECT_EQ(lines[1]["network"], "Network");
  EXPECT_EQ(lines[1]["unit"], "unit-1");
  EXPECT_EQ(lines[1]["placement"], "AOA");
}

TEST_F(AnalyticsFileTest, AFileThatCannotBeWrittenGivesOneErrorAndTheGameGoesOn) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // in the child; the file to write
  };
  // Each case makes the file impossible to write in another way; writing to /dev/full fails with
  // "no space left on device".
  const Case cases[] = {
      {"disk full", [] { return std::string("/dev/full"); }},
      {"read-only folder",
       [this] {
         // The folder stays readable and searchable but no file can be created in it. The "others"
         // bits matter once the child has changed user, and the change of mode must come first,
         // while the child still owns the folder.
         fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
         // Root writes anyway, so the child drops to an unprivileged user.
         if (geteuid() == 0 && setuid(65534) != 0) _exit(100);
         return file_.string();
       }},
      {"folder missing", [this] { return (dir_ / "gone" / "analytics.jsonl").string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = RunInChild([&] {
      const std::string path = c.prepare();
      // Declared before the writer, so it also records what is logged while the writer is built
      // and destroyed.
      LogCapture log;
      LocalAnalytics analytics(path);
      for (int i = 0; i < 50; ++i) analytics.LogEvent("start_level", {{"level", std::int64_t{i}}});
      analytics.Flush();
      // All 50 events fail, yet only one error may be logged; the counters must still account for
      // each lost event.
      if (log.Count(LogLevel::Error) != 1) return 1;
      if (!log.Has(LogLevel::Error, path)) return 2;
      if (analytics.Writer().Dropped() != 50 || analytics.Writer().Written() != 0) return 3;
      return 0;
    });
    // The child changed the mode on disk, which outlives it, so the folder is opened again for the
    // next case.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(result, 0) << "1: not exactly one error line, 2: the line does not name the file, 3: counts";
  }
}

// A file size limit makes the disk "fill up" in the middle of a line: the
// partial line is taken back, and writing resumes once there is room again.
TEST_F(AnalyticsFileTest, ADiskThatFillsMidLineLeavesOnlyWholeLines) {
  int result = RunInChild([&] {
    // By default SIGXFSZ ends the process. Ignored, it lets write() fail with an error that the
    // writer can handle.
    signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    LocalAnalytics analytics(file_.string());
    analytics.LogEvent("first");
    analytics.Flush();
    const auto size = fs::file_size(file_);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed, so it can be raised again later without privileges.
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = size + 10;  // room for ten bytes of the next line
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    analytics.LogEvent("cut", {{"padding", std::string(200, 'x')}});
    analytics.LogEvent("cut", {{"padding", std::string(200, 'x')}});
    analytics.Flush();
    // The size must be exactly what it was before the cut: with 100 bytes on disk the limit is
    // 110, and up to ten bytes of the next line have to be removed again.
    if (fs::file_size(file_) != size) return 1;
    if (log.Count(LogLevel::Error) != 1) return 2;
    limit.rlim_cur = unlimited;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    analytics.LogEvent("after");
    analytics.Flush();
    // Written are "first" and "after", dropped are the two "cut" events.
    if (analytics.Writer().Written() != 2 || analytics.Writer().Dropped() != 2) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: a partial line stayed, 2: error lines, 3: no recovery";
  int bad = 0;
  auto lines = ReadLines(file_, &bad);
  EXPECT_EQ(bad, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "first");
  EXPECT_EQ(lines[1]["name"], "after");
}

TEST_F(AnalyticsFileTest, KilledWritersLeaveOnlyWholeLines) {
  // A fixed seed repeats the same delays on each run, though where the kill lands still depends on
  // scheduling.
  std::mt19937 random(1234);
  for (int round = 0; round < 12; ++round) {
    // Forks directly because the parent has to act while the child is still running. The file is
    // kept between rounds, so each writer starts on what the killed one left.
    pid_t pid = fork();
    if (pid == 0) {
      LocalAnalytics analytics(file_.string());
      for (std::int64_t i = 0;; ++i)
        analytics.LogEvent("spam",
                           {{"i", i}, {"text", std::string(static_cast<std::size_t>(i % 3000), 'y')}});
    }
    // Waits from 2 ms to just under 22 ms. Together with texts of 0 to 2999 characters this
    // spreads the kills over different places in a line.
    usleep(2000 + random() % 20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // A kill inside write() may leave the start of the last line (the kernel
  // stops at a page boundary once SIGKILL is pending); the next launch cuts
  // it off before it appends.
  {
    LocalAnalytics next(file_.string());
    next.LogEvent("after", {});
  }
  const std::string text = ReadAll(file_);
  ASSERT_FALSE(text.empty());
  int bad = 0;
  auto lines = ReadLines(file_, &bad);
  EXPECT_EQ(bad, 0) << "of " << lines.size() << " lines";
  // ReadLines accepts a complete last line without its newline, so the ending is checked
  // separately.
  EXPECT_EQ(text.back(), '\n') << "the file ends inside a line";
  // More lines than rounds shows that the killed writers did get events onto the disk.
  EXPECT_GT(lines.size(), 12u);
}

TEST_F(AnalyticsFileTest, ALineCutByAnEarlierStopIsDroppedBeforeTheNextOne) {
  // `before` is what an earlier run left in the file, `kept` the part that must survive: {"a":1}
  // and its newline stay, while an unfinished {"b": goes, even when it is all there is.
  struct Case {
    const char* before;
    const char* kept;
  };
  for (const Case& c :
       {Case{"{\"a\":1}\n{\"b\":", "{\"a\":1}\n"}, Case{"{\"b\":", ""}, Case{"{\"a\":1}\n", "{\"a\":1}\n"}}) {
    { std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.before; }
    {
      LocalAnalytics analytics(file_.string());
      analytics.LogEvent("next", {});
    }
    const std::string text = ReadAll(file_);
    // rfind at position 0 asks whether the text starts with `kept`. For an empty `kept` that holds
    // for any text, so there the bad count below is what proves the fragment is gone.
    ASSERT_EQ(text.rfind(c.kept, 0), 0u) << c.before;
    int bad = 0;
    auto lines = ReadLines(file_, &bad);
    EXPECT_EQ(bad, 0) << c.before;
    EXPECT_EQ(text.back(), '\n');
  }
}

}  // namespace
}  // namespace engine::services
