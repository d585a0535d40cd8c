// Reading the anchored clock (whole seconds, today at midnight, the
// rollover tests, deadlines), the server list's host names, and the
// re-synchronisation after a resume with its 1.5 s floor.
#include "tests/game/timeservice/ClockFixture.h"

namespace clock_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using timetext::MakeDateTime;

TEST_F(ClockTest, TheAnchoredClockRunsOnTheCounterInWholeSeconds) {
  StartClock(LocalAt("+07:00", 2026, 3, 7, 23, 59, 58), "+07:00");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(clock->GetCurrentTimeStr(), "07/03/2026 23:59:58");
  Frames(45);  // 0.75 s: the fraction is dropped
  EXPECT_EQ(clock->GetCurrentTime(), MakeDateTime(2026, 3, 7, 23, 59, 58));
  EXPECT_EQ(clock->GetTime(clock->GetCurrentTimeStr()), clock->GetCurrentTime())
      << "a stored now reads back equal";
  Frames(75);  // 2 s in all: past midnight
  EXPECT_EQ(clock->GetCurrentTimeStr(), "08/03/2026 00:00:00");
  EXPECT_EQ(clock->GetCurrentTimeStr(true), "08/03/2026 00:00:00");
  Frame(3600 * 5 + 30);  // one long frame: the counter is not capped
  EXPECT_EQ(clock->GetCurrentTimeStr(), "08/03/2026 05:00:30");
  EXPECT_EQ(clock->GetCurrentTime(true), MakeDateTime(2026, 3, 8));
  // Moving the device's clock or zone moves nothing.
  wall->Advance(std::chrono::hours(-30));
  SetZone("-10:00");
  EXPECT_EQ(clock->GetCurrentTimeStr(), "08/03/2026 05:00:30");

  LogCapture log;
  EXPECT_TRUE(clock->CheckNewDay(MakeDateTime(2026, 3, 7, 23, 59, 59)));
  EXPECT_TRUE(log.Has(LogLevel::Info, "New Day!!"));
  EXPECT_FALSE(clock->CheckNewDay(MakeDateTime(2026, 3, 8, 0, 0, 0)));
  EXPECT_FALSE(clock->CheckNewDay(MakeDateTime(2027, 1, 1)));
  EXPECT_TRUE(clock->CheckNewWeek(MakeDateTime(2026, 3, 1, 5, 0, 30)))
      << "Sunday 05:00:30 -> Monday 05:00:30";
  EXPECT_TRUE(log.Has(LogLevel::Info, "New Week!!"));
  EXPECT_FALSE(clock->CheckNewWeek(MakeDateTime(2026, 3, 2, 5, 0, 31)));

  EXPECT_TRUE(clock->CheckFinishTime(MakeDateTime(2026, 3, 8, 5, 0, 0), 30));
  EXPECT_FALSE(clock->CheckFinishTime(MakeDateTime(2026, 3, 8, 5, 0, 0), 30.5));
  EXPECT_TRUE(MyTime::CheckFinishTime(MakeDateTime(2026, 3, 8), MakeDateTime(2026, 3, 9), 86400));
  EXPECT_FALSE(MyTime::CheckFinishTime(MakeDateTime(2026, 3, 9), MakeDateTime(2026, 3, 8), 0));

  // A text that does not read: the warning, and now.
  log.Clear();
  EXPECT_EQ(clock->GetTime("yesterday"), clock->GetCurrentTime());
  EXPECT_TRUE(
      log.Has(LogLevel::Warning, "Không thể Parse string time(yesterday) nên sẽ return currentTime!"));
  EXPECT_EQ(clock->GetStrTime(MakeDateTime(2026, 3, 8), clock->formatShortDate), "Mar 8");
  EXPECT_EQ(clock->GetTime("8 3 2026", "d M yyyy"), MakeDateTime(2026, 3, 8));
}

TEST_F(ClockTest, HostNamesOfTheServerList) {
  OverrideTimeServerAddresses({"https://www.example.org", "HTTPS://time.example.com:8443/now?x=1",
                               "http://user@127.0.0.1:8080/", "https://[::1]:9/"});
  CreateClock(false);
  const std::pair<int, const char*> cases[] = {
      {0, "www.example.org"}, {1, "time.example.com"}, {2, "127.0.0.1"}, {3, "::1"}, {4, ""}, {-1, ""}};
  for (auto [index, host] : cases) EXPECT_EQ(clock->GetHostNameOrAddress(index), host) << index;
  EXPECT_EQ(clock->HostCount(), 4);
  EXPECT_FALSE(OverrideTimeServerAddresses({"ftp://example.org"}));
  EXPECT_FALSE(OverrideTimeServerAddresses({"www.example.org"}));
}

TEST_F(ClockTest, ShippedSettingsListFiveHttpsServersAndFetchOn) {
  ClearTimeServerOverride();
  const std::vector<std::string> urls = TimeServerAddresses();
  ASSERT_EQ(urls.size(), 5u);
  for (auto& url : urls) {
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_FALSE(HostOfAddress(url).empty()) << url;
  }
  EXPECT_TRUE(MyTime().isAllowGetTimeOnline);
}

TEST_F(ClockTest, AResumeWithoutFetchingEndsAfterOneAndAHalfSeconds) {
  StartClock(Utc(2026, 3, 7, 11, 5, 9), "+07:00", false);
  ASSERT_FALSE(HasFatalFailure());
  // The first notification of the process only marks itself.
  World().SetApplicationPaused(false);
  EXPECT_FALSE(clock->IsPauseApp());

  World().SetApplicationPaused(true);
  const double pausedAt = RealTime();
  Seconds(10);  // in the background
  World().SetApplicationPaused(false);
  EXPECT_TRUE(clock->IsPauseApp());
  Frames(89);  // 1.483 s
  EXPECT_TRUE(clock->IsPauseApp());
  Frames(1);
  EXPECT_FALSE(clock->IsPauseApp());
  EXPECT_NEAR(clock->TimePauseApp(), RealTime() - pausedAt, 1e-6);
  EXPECT_EQ(server.requests, 0);
}

TEST_F(ClockTest, AResumeTakesTheServersTimeButNeverEndsBeforeTheFloor) {
  StartClock(LocalAt("+07:00", 2026, 3, 7, 10, 0, 0), "+07:00");
  ASSERT_FALSE(HasFatalFailure());
  const std::string day = Stored("FirstLoginDay");
  World().SetApplicationPaused(true);  // the first notification: ignored
  World().SetApplicationPaused(true);
  // The server moved on an hour while the game slept; it answers at once.
  server.Set(LocalAt("+07:00", 2026, 3, 7, 11, 0, 0));
  World().SetApplicationPaused(false);
  const double resumedAt = RealTime();
  ASSERT_TRUE(clock->IsPauseApp());
  ASSERT_TRUE(Until([&] { return !clock->IsPauseApp(); }, 1.f / 60.f));
  EXPECT_GE(RealTime() - resumedAt, MyTime::kResumeFloorSeconds - 1e-6);
  EXPECT_LT(RealTime() - resumedAt, MyTime::kResumeFloorSeconds + 0.1);
  // The server's time, carried on from its arrival (under 1.5 s ago).
  EXPECT_GE(clock->GetCurrentTime(), MakeDateTime(2026, 3, 7, 11, 0, 0));
  EXPECT_LE(clock->GetCurrentTime(), MakeDateTime(2026, 3, 7, 11, 0, 1));
  EXPECT_TRUE(clock->isFirstLoginNewDay) << "the launch's decision stays";
  EXPECT_EQ(Stored("FirstLoginDay"), day) << "a resume decides no day";

  // A resume while the server is down: re-synchronising until it answers,
  // one attempt every 0.5 s; the clock runs on from its anchor meanwhile.
  server.mode = TimeServer::Mode::NoDate;
  World().SetApplicationPaused(true);
  World().SetApplicationPaused(false);
  server.requests = 0;
  ASSERT_TRUE(Until([&] { return server.requests >= 6; }, 1.f / 60.f));
  EXPECT_TRUE(clock->IsPauseApp());
  EXPECT_GT(RealTime() - resumedAt, 3.5);
  const std::string running = clock->GetCurrentTimeStr();
  server.Set(LocalAt("+07:00", 2026, 3, 7, 12, 0, 0));
  server.mode = TimeServer::Mode::Answer;
  ASSERT_TRUE(Until([&] { return !clock->IsPauseApp(); }, 1.f / 60.f));
  EXPECT_EQ(clock->GetCurrentTimeStr().substr(0, 17), "07/03/2026 12:00:");
  EXPECT_NE(running, clock->GetCurrentTimeStr());
}

TEST_F(ClockTest, ASecondResumeReplacesTheFirst) {
  StartClock(Utc(2026, 3, 7, 11, 5, 9), "+07:00", false);
  ASSERT_FALSE(HasFatalFailure());
  World().SetApplicationPaused(true);  // ignored
  World().SetApplicationPaused(false);
  Frames(60);  // 1 s into the first re-synchronisation
  World().SetApplicationPaused(true);
  World().SetApplicationPaused(false);
  Frames(60);
  EXPECT_TRUE(clock->IsPauseApp()) << "the first task would have ended by now";
  Frames(30);
  EXPECT_FALSE(clock->IsPauseApp());
}

}  // namespace
}  // namespace clock_test
