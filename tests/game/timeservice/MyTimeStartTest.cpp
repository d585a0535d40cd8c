// The clock's start-up against a local time server: the day, week and
// retention decisions over the stored values, the first launch's time zone,
// damaged stored values, the waits (server, analytics) and the once-only
// warning while no server answers.
#include <climits>

#include "tests/game/timeservice/ClockFixture.h"

namespace clock_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using namespace std::chrono_literals;

// Marks a retention that is not stored. Zero would not do, because 0 is a real count, the one a
// first launch saves.
constexpr int kAbsent = INT_MIN;
// Must match the fallback text that Stored() and Property() return for a missing entry.
constexpr const char* kNone = "(none)";

// The stored values before or after one start. A null text or kAbsent means the key is not there.
struct Keys {
  const char* day = nullptr;  // "FirstLoginDay"; null: absent
  const char* week = nullptr;
  const char* gameDay = nullptr;
  int retention = kAbsent;
};

// Writes only the keys that are present, but the zone every time. As the cases run on a +07:00
// device, the clock then needs no zone correction and the expected times can be read directly.
void Store(const Keys& s) {
  auto& p = Prefs();
  if (s.day) p.SetString("FirstLoginDay", s.day);
  if (s.week) p.SetString("FirstLoginWeek", s.week);
  if (s.gameDay) p.SetString("FirstLoginGameDay", s.gameDay);
  if (s.retention != kAbsent) p.SetInt("retention", s.retention);
  p.SetString("timeZone", "+07:00");
}

// Runs each case as its own launch over prepared preferences. A new day needs a later calendar
// date, whatever the hour. A new week starts on the Monday after the stored moment, at the stored
// time of day: Sunday 23:00 leads to Monday 23:00. Retention is the time since FirstLoginGameDay
// in days, rounded up and not below 0: 25 h gives 2, 23 h gives 1, exactly 72 h gives 3.
TEST_F(ClockTest, StartUpDecidesDayWeekAndRetentionFromTheStoredValues) {
  const char* z = "+07:00";
  const struct Case {
    const char* name;
    Keys before;  // all absent: the first launch ever
    sys_seconds now;
    bool newDay, newWeek;
    // Without a new day the stored day and retention stay as they were. FirstLoginGameDay is
    // written on the first launch and then kept. The first launch stores its week at midnight,
    // later weeks with the time of day.
    Keys after;
    // kNone where no new day was found, since the property is then not sent.
    const char* reported;  // "retent_type"
  } cases[] = {
      {"first launch ever",
       {},
       LocalAt(z, 2026, 3, 7, 18, 5, 9),
       true,
       true,
       {"07/03/2026 18:05:09", "07/03/2026 00:00:00", "07/03/2026 18:05:09", 0},
       "0"},
      {"second launch the same day",
       {"07/03/2026 18:05:09", "07/03/2026 00:00:00", "07/03/2026 18:05:09", 0},
       LocalAt(z, 2026, 3, 7, 23, 59, 59),
       false,
       false,
       {"07/03/2026 18:05:09", "07/03/2026 00:00:00", "07/03/2026 18:05:09", 0},
       kNone},
      {"the first second of a new year",
       {"31/12/2025 23:59:59", "29/12/2025 10:00:00", "31/12/2025 23:59:59", 0},
       LocalAt(z, 2026, 1, 1, 0, 0, 0),
       true,
       false,
       {"01/01/2026 00:00:00", "29/12/2025 10:00:00", "31/12/2025 23:59:59", 1},
       "1"},
      {"a clock behind the stored day",
       {"05/03/2026 10:00:00", "02/03/2026 10:00:00", "01/03/2026 10:00:00", 3},
       LocalAt(z, 2026, 3, 4, 12, 0, 0),
       false,
       false,
       {"05/03/2026 10:00:00", "02/03/2026 10:00:00", "01/03/2026 10:00:00", 3},
       kNone},
      {"week from Sunday 23:00, Monday 22:59:59",
       {"08/03/2026 23:00:00", "08/03/2026 23:00:00", "01/03/2026 10:00:00", 7},
       LocalAt(z, 2026, 3, 9, 22, 59, 59),
       true,
       false,
       {"09/03/2026 22:59:59", "08/03/2026 23:00:00", "01/03/2026 10:00:00", 9},
       "9"},
      {"week from Sunday 23:00, Monday 23:00",
       {"08/03/2026 23:00:00", "08/03/2026 23:00:00", "01/03/2026 10:00:00", 7},
       LocalAt(z, 2026, 3, 9, 23, 0, 0),
       true,
       true,
       {"09/03/2026 23:00:00", "09/03/2026 23:00:00", "01/03/2026 10:00:00", 9},
       "9"},
      {"week from Monday 10:00, later that Monday",
       {"09/03/2026 10:00:00", "09/03/2026 10:00:00", "09/03/2026 10:00:00", 0},
       LocalAt(z, 2026, 3, 9, 23, 0, 0),
       false,
       false,
       {"09/03/2026 10:00:00", "09/03/2026 10:00:00", "09/03/2026 10:00:00", 0},
       kNone},
      {"week from Monday 10:00, the Sunday after",
       {"09/03/2026 10:00:00", "09/03/2026 10:00:00", "09/03/2026 10:00:00", 0},
       LocalAt(z, 2026, 3, 15, 23, 59, 59),
       true,
       false,
       {"15/03/2026 23:59:59", "09/03/2026 10:00:00", "09/03/2026 10:00:00", 7},
       "7"},
      {"week from Monday 10:00, the next Monday 10:00",
       {"09/03/2026 10:00:00", "09/03/2026 10:00:00", "09/03/2026 10:00:00", 0},
       LocalAt(z, 2026, 3, 16, 10, 0, 0),
       true,
       true,
       {"16/03/2026 10:00:00", "16/03/2026 10:00:00", "09/03/2026 10:00:00", 7},
       "7"},
      {"retention: day 1 at 10:00, day 2 at 11:00",
       {"01/03/2026 10:00:00", "01/03/2026 00:00:00", "01/03/2026 10:00:00", 0},
       LocalAt(z, 2026, 3, 2, 11, 0, 0),
       true,
       true,
       {"02/03/2026 11:00:00", "02/03/2026 11:00:00", "01/03/2026 10:00:00", 2},
       "2"},
      {"retention: day 1 at 10:00, day 2 at 09:00",
       {"01/03/2026 10:00:00", "01/03/2026 00:00:00", "01/03/2026 10:00:00", 0},
       LocalAt(z, 2026, 3, 2, 9, 0, 0),
       true,
       true,
       {"02/03/2026 09:00:00", "02/03/2026 09:00:00", "01/03/2026 10:00:00", 1},
       "1"},
      {"retention: exactly three days",
       {"03/03/2026 10:00:00", "02/03/2026 00:00:00", "01/03/2026 10:00:00", 2},
       LocalAt(z, 2026, 3, 4, 10, 0, 0),
       true,
       false,
       {"04/03/2026 10:00:00", "02/03/2026 00:00:00", "01/03/2026 10:00:00", 3},
       "3"},
      {"retention: a clock before the first day counts 0, not -1",
       {"03/03/2026 10:00:00", "02/03/2026 10:00:00", "05/03/2026 10:00:00", 2},
       LocalAt(z, 2026, 3, 4, 8, 0, 0),
       true,
       false,
       {"04/03/2026 08:00:00", "02/03/2026 10:00:00", "05/03/2026 10:00:00", 0},
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Relaunching comes first: it gives the case a new clock and an empty analytics record, but
    // keeps the preferences, so these are wiped afterwards. Both must be done before StartClock,
    // whose start reads the stored values.
    Relaunch();
    Prefs().DeleteAll();
    // The first-launch case stores nothing, not even a zone, so the clock has to write "+07:00"
    // itself for the last check.
    if (c.before.day) Store(c.before);
    StartClock(c.now, z);
    // A failed ASSERT inside StartClock leaves only that helper, so the test has to stop here
    // itself.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(clock->isCheckedTimeOnline);
    EXPECT_EQ(clock->isFirstLoginNewDay, c.newDay);
    EXPECT_EQ(clock->isFirstLoginNewWeek, c.newWeek);
    EXPECT_EQ(Stored("FirstLoginDay"), c.after.day);
    EXPECT_EQ(Stored("FirstLoginWeek"), c.after.week);
    EXPECT_EQ(Stored("FirstLoginGameDay"), c.after.gameDay);
    // The kAbsent default tells a retention that was never written from a stored 0.
    EXPECT_EQ(Prefs().GetInt("retention", kAbsent), c.after.retention);
    EXPECT_EQ(Property("retent_type"), c.reported);
    EXPECT_EQ(Stored("timeZone"), "+07:00");
  }
}

// The correction is the first launch's offset minus the device's present one, in minutes: +07:00
// then +09:00 gives 420 - 540 = -120, and +00:00 then -05:00 gives 0 + 300 = 300.
TEST_F(ClockTest, NowStaysInTheFirstLaunchZoneWhenTheDeviceMoves) {
  const struct {
    const char* first;
    const char* later;
    int correction;
  } cases[] = {{"+07:00", "+09:00", -120},
               {"-03:30", "+00:00", -210},
               {"+00:00", "-05:00", 300},
               {"+07:00", "+07:00", 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.later);
    Relaunch();
    Prefs().DeleteAll();
    StartClock(Utc(2026, 3, 7, 11, 5, 9), c.first);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Stored("timeZone"), c.first);

    // No wipe this time: the zone stored by the first launch has to carry over to the second.
    Relaunch();
    const sys_seconds later = Utc(2026, 3, 8, 20, 0, 0);
    StartClock(later, c.later);
    if (HasFatalFailure()) return;
    EXPECT_EQ(clock->BuTruChechLechMuiGio(), c.correction);
    // For +07:00 then +09:00, 20:00 UTC must read 03:00 on 9 March, not the 05:00 that the device
    // shows.
    EXPECT_EQ(clock->GetCurrentTime(),
              timetext::FromUtc(later, *timetext::ParseUtcOffsetMinutes(c.first) * 60s));
    // Each case's second launch falls on a later local date than its first, so the day is written
    // anew; no time passes during the start, so it equals the present reading.
    EXPECT_EQ(Stored("FirstLoginDay"), clock->GetCurrentTimeStr());
    EXPECT_EQ(Stored("timeZone"), c.first) << "the first launch's zone is kept";
  }
}

TEST_F(ClockTest, WithoutFetchingTheClockIsTheDevicesAndFeaturesStayIdle) {
  // This fetching launch stores "+07:00". Were the correction applied in the next launch, the
  // clock would read 18:00 instead of 20:00.
  StartClock(Utc(2026, 3, 7, 11, 5, 9), "+07:00");
  Relaunch();
  SetZone("+09:00");
  wall->SetUtcNow(std::chrono::system_clock::time_point(Utc(2026, 3, 8, 11, 0, 0)));
  // The first launch did ask the server, so the count starts over here.
  server.requests = 0;
  CreateClock(false);
  ASSERT_TRUE(StillUntil([&] { return clock->isDoneStart; }));
  EXPECT_EQ(server.requests, 0);
  EXPECT_FALSE(clock->isCheckedTimeOnline) << "only a fetch sets it";
  EXPECT_EQ(clock->GetCurrentTimeStr(), "08/03/2026 20:00:00") << "device time, no zone correction";
  EXPECT_TRUE(clock->isFirstLoginNewDay);
  // Of the 2.5 s only the whole seconds show.
  Seconds(2.5);
  EXPECT_EQ(clock->GetCurrentTimeStr(), "08/03/2026 20:00:02") << "the counter carries it";
}

TEST_F(ClockTest, TheDayWaitsForAnalyticsAndThenBringsTheConnectivityChecker) {
  // Set before the clock exists, so its start finds analytics not ready and has to wait.
  bridge->isCheckFirebase = false;
  SetZone("+07:00");
  CreateClock();
  // Waits for the server's answer first, so that analytics is the one thing still holding the
  // start back.
  ASSERT_TRUE(StillUntil([&] { return clock->isCheckedTimeOnline; }));
  Seconds(1);
  EXPECT_FALSE(clock->isDoneStart);
  EXPECT_FALSE(clock->isFirstLoginNewDay);
  EXPECT_FALSE(Prefs().HasKey("FirstLoginDay"));
  EXPECT_EQ(Stored("timeZone"), "+07:00") << "the zone is stored before anything else";
  EXPECT_EQ(Qeru::ConnectInternetManager::instance, nullptr);

  bridge->isCheckFirebase = true;
  // One frame is enough for the start to notice the flag and finish, including the day decision
  // and the checker's creation.
  Frame();
  EXPECT_TRUE(clock->isDoneStart);
  EXPECT_TRUE(clock->isFirstLoginNewDay);
  auto* checker = Qeru::ConnectInternetManager::instance;
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->gameObject().Name(), "Connect Internet Manager");

  // One clock per process: a second object removes itself; the first goes on.
  MyTime* first = clock;
  engine::GameObject* second = World().CreateObject("MyTime (2)");
  second->AddComponent<MyTime>();
  // Gives the removal of the second object a frame to take effect before it is looked up.
  Frame();
  EXPECT_EQ(MyTime::instance, first);
  EXPECT_EQ(World().Find("MyTime (2)"), nullptr);
  EXPECT_TRUE(first->isDoneStart);
}

// Three of the stored texts cannot be read: "ICT" is no offset, 31 February is no date and "last
// monday" does not fit the format. The unreadable day and week are taken as now, so neither counts
// as new, and all three are replaced with good values.
TEST_F(ClockTest, DamagedStoredValuesAreReportedAndHealed) {
  Prefs().SetString("timeZone", "ICT");
  Prefs().SetString("FirstLoginDay", "31/02/2026 10:00:00");
  Prefs().SetString("FirstLoginWeek", "last monday");
  Prefs().SetString("FirstLoginGameDay", "01/03/2026 10:00:00");
  Prefs().SetInt("retention", 4);
  // Opened before the start, because the warnings come while the stored values are read.
  LogCapture log;
  StartClock(LocalAt("+09:00", 2026, 3, 7, 12, 0, 0), "+09:00");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "The stored time zone 'ICT' is not an offset like +07:00"));
  EXPECT_EQ(Stored("timeZone"), "+09:00");
  EXPECT_EQ(clock->GetCurrentTimeStr(), "07/03/2026 12:00:00")
      << "no correction from a zone that does not read";
  EXPECT_TRUE(log.Has(LogLevel::Warning,
                      "Không thể Parse string time(31/02/2026 10:00:00) nên sẽ return currentTime!"));
  EXPECT_TRUE(
      log.Has(LogLevel::Warning, "Không thể Parse string time(last monday) nên sẽ return currentTime!"));
  EXPECT_FALSE(clock->isFirstLoginNewDay) << "a damaged day counts as today";
  EXPECT_FALSE(clock->isFirstLoginNewWeek);
  // Retention is recounted only on a new day, so the stored 4 stays even though FirstLoginGameDay
  // reads well.
  EXPECT_EQ(Prefs().GetInt("retention"), 4);
  // Written again, so the next days count.
  EXPECT_EQ(Stored("FirstLoginDay"), "07/03/2026 12:00:00");
  EXPECT_EQ(Stored("FirstLoginWeek"), "07/03/2026 12:00:00");

  Relaunch();
  LogCapture next;
  StartClock(LocalAt("+09:00", 2026, 3, 9, 12, 0, 0), "+09:00");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(clock->isFirstLoginNewDay);
  EXPECT_TRUE(clock->isFirstLoginNewWeek) << "Monday 9 March at 12:00 follows Saturday 7 March at 12:00";
  // From 1 March 10:00 to 9 March 12:00 is 8 days and 2 hours, rounded up to 9.
  EXPECT_EQ(Prefs().GetInt("retention"), 9);
  // The first launch's repairs reached the preferences, so this one finds nothing to warn about.
  EXPECT_EQ(next.Count(LogLevel::Warning), 0);
}

// Two launches: in the first one address of two works, in the second the only address fails until
// the test lets it answer. The clock warns when a full round has failed, not for a single bad
// address.
TEST_F(ClockTest, ServerDownThenUpWarnsOnceAndStartsOnTheFirstAnswer) {
  // The first address refuses; the second answers after the 3.28 s wait.
  OverrideTimeServerAddresses({ClosedPortUrl(), server.Url()});
  Relaunch();
  SetZone("+07:00");
  LogCapture log;
  CreateClock();
  // Frames must carry time here: the wait before the next address runs on game time and would
  // never end with StillUntil().
  ASSERT_TRUE(Until([&] { return clock->isDoneStart; }, 1.f / 60.f));
  EXPECT_GE(World().time().GameTime(), MyTime::kRetrySeconds - 1e-6);
  // Started on that answer, not after another wait (frames run faster than
  // the local server answers on a loaded machine, so no tighter bound).
  EXPECT_LT(World().time().GameTime(), 2 * MyTime::kRetrySeconds);
  // The refused connection never reaches this server, so the one request is the one that started
  // the clock.
  EXPECT_EQ(server.requests, 1);
  EXPECT_FALSE(log.Has(LogLevel::Warning, "no time server reachable"))
      << "one address answered in the first round";
  EXPECT_EQ(clock->GetCurrentTimeStr(), "07/03/2026 18:05:09");

  // One address that answers without a Date header, then with a bad one,
  // then properly: no end to the attempts, one warning.
  OverrideTimeServerAddresses({server.Url()});
  Relaunch();
  // Removes the day saved by the launch above, otherwise the check that no day was stored would
  // fail.
  Prefs().DeleteAll();
  server.mode = TimeServer::Mode::NoDate;
  server.requests = 0;
  LogCapture down;
  CreateClock();
  ASSERT_TRUE(Until([&] { return server.requests >= 3; }, 1.f / 60.f));
  server.mode = TimeServer::Mode::BadDate;
  // By the fifth request at least two have been answered with the unreadable date, so both kinds
  // of failure were met.
  ASSERT_TRUE(Until([&] { return server.requests >= 5; }, 1.f / 60.f));
  EXPECT_FALSE(clock->isCheckedTimeOnline);
  EXPECT_FALSE(clock->isDoneStart);
  EXPECT_FALSE(Prefs().HasKey("FirstLoginDay"));
  // Counts exact lines, since Has() would not tell one warning from several.
  int warnings = 0;
  for (auto& line : down.Lines()) warnings += line.text == "no time server reachable; daily features wait";
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(down.Has(LogLevel::Info, "without a Date header")) << "the first failure says why";

  server.mode = TimeServer::Mode::Answer;
  ASSERT_TRUE(Until([&] { return clock->isDoneStart; }, 1.f / 60.f));
  EXPECT_TRUE(clock->isCheckedTimeOnline);
  EXPECT_TRUE(down.Has(LogLevel::Info, "answered; daily features start"));
  // Checked again after the recovery and over all warnings, so neither the later failures nor the
  // start may add one.
  EXPECT_EQ(down.Count(LogLevel::Warning), 1);
  // Covers the frames of both launches, as the value is not reset between them.
  EXPECT_LT(longestFrame, std::chrono::milliseconds(50));
}

// The connection is accepted but no byte comes back, so only the request's timeout can end an
// attempt. Frames must keep running meanwhile.
TEST_F(ClockTest, AServerThatNeverAnswersStallsNoFrame) {
  SilentServer silent;
  OverrideTimeServerAddresses({silent.Url()});
  Relaunch();
  CreateClock();
  // Set before the first frame is played. At 0.4 s, two attempts fit into the 1.5 s of the loop.
  clock->requestTimeout = 0.4f;
  // Forgets frames played earlier, so the bound below judges this loop alone.
  longestFrame = {};
  // Two timed-out attempts and the wait between them, in real frames.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int frames = 0;
  while (std::chrono::steady_clock::now() < end) {
    // Game time runs far ahead of the wall clock: at 0.05 s a frame, the 3.28 s wait between
    // attempts passes in 66 frames.
    Frame(0.05f);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(clock->isCheckedTimeOnline);
  // More than 200 frames in 1.5 s means under 7.5 ms a turn on average, the 1 ms sleep included.
  EXPECT_GT(frames, 200);
  // Far below the 0.4 s timeout, so a single frame that waited for the request would break it.
  EXPECT_LT(longestFrame, std::chrono::milliseconds(15))
      << "longest frame " << std::chrono::duration<double, std::milli>(longestFrame).count() << " ms";
}

}  // namespace
}  // namespace clock_test
