#pragma once
// The game clock. "Now" for the daily features is a web server's time (the
// Date header of an HTTPS answer), written in the UTC offset the device had at
// the first launch, and carried forward by the real-time counter; so moving
// the device's clock or its time zone moves no game day. Once settled it
// decides, once per launch, whether this is the first launch of a new day and
// of a new week, and counts the days since the first launch.
//
// Who waits for what:
//  - isCheckedTimeOnline: "now" is anchored to a server (missions, spin,
//    deals, online rewards, the daily bonus start only then);
//  - isDoneStart: isFirstLoginNewDay / isFirstLoginNewWeek are final for the
//    launch (never cleared, not even past midnight), set after
//    isCheckedTimeOnline when fetching is on.
// Without a reachable server the clock keeps device time and those features
// stay idle; one warning per launch says so, and the fetch goes on every
// 3.28 s of game time, over the addresses in turn, without end.
//
// Time strings are "dd/MM/yyyy HH:mm:ss" (ASCII digits, any locale), e.g.
// "07/03/2026 18:05:09"; GetCurrentTime(false) is whole seconds, so a value
// written and read back compares equal.
//
// Tests: install a FakeWallClock for the device's clock and zone, point the
// server list at a local HTTP server (OverrideTimeServerAddresses), and
// build a BridgeController with isCheckFirebase set (the start waits for
// it); tests/game/timeservice/ClockFixture.h does all of that.
//
// Lifetime: the first one created publishes itself in `instance` and lives
// across scene changes; a later one destroys its own object at creation.
// Main thread only; the fetch runs in frame tasks over engine/net.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/ui/Signal.h"
#include "game/timeservice/TimeText.h"

namespace engine::ui {
class UILabel;
}

class MyTime : public engine::Component {
 public:
  static MyTime* instance;
  static void Describe(engine::FieldTable<MyTime>& t);

  // Seconds of game time between two start-up attempts, and of real time
  // before a resume may end.
  static constexpr double kRetrySeconds = 3.28;
  static constexpr double kResumeRetrySeconds = 0.5;
  static constexpr double kResumeFloorSeconds = 1.5;

  MyTime();

  // Fetch the time at start-up and after every resume. The default is the
  // setting "time.isAllowGetTimeOnline"; a scene may set it.
  bool isAllowGetTimeOnline = false;
  bool isDoneStart = false;
  bool isFirstLoginNewDay = false;
  bool isFirstLoginNewWeek = false;  // no feature reads it
  bool isCheckedTimeOnline = false;
  // Seconds a time server has to answer (connect included) before the
  // attempt counts as failed.
  float requestTimeout = 10;

  std::string format = "dd/MM/yyyy HH:mm:ss";
  std::string formatShortDateDayMonthYear = "dd MM yyyy";
  std::string formatMonthFull = "MMMM";
  std::string formatShortDate = "MMM d";
  std::string formatShortDayYear = "MM yyyy";
  std::string formatTimeSpan = "d\\d\\,hh\\:mm\\:ss";   // 1d,02:03:04
  std::string formatTimeSpanDayHour = "%d\\d\\ hh\\h";  // 1d 02h
  std::string formatTimeSpanMS = "mm\\:ss";             // 03:04
  std::string formatTimeSpanHMS = "hh\\:mm\\:ss";       // 02:03:04
  std::string formatTimeSpanHM = "hh\\h mm\\m";         // 02h 03m

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // ---- The clock --------------------------------------------------------
  // Now (whole seconds); with `isResetTime`, today at 00:00:00.
  DateTime GetCurrentTime(bool isResetTime = false) const;
  std::string GetCurrentTimeStr(bool isResetTime = false) const;
  // `time` in `format` (the field `format` when empty).
  std::string GetStrTime(DateTime time, std::string_view format = {}) const;
  // Exact reading of `text` in `format` (the field when empty). A text that
  // does not match logs a warning and gives GetCurrentTime(false).
  DateTime GetTime(std::string_view text, std::string_view format = {}) const;
  // The same without the fallback: empty when `text` does not match.
  std::optional<DateTime> TryGetTime(std::string_view text, std::string_view format = {}) const;

  // Now's calendar date is later than timeOld's (the time of day plays no part).
  bool CheckNewDay(DateTime timeOld) const;
  // Now has reached the first Monday after timeOld's day, at timeOld's time of day.
  bool CheckNewWeek(DateTime timeOld) const;
  // Now − time ≥ totalSecToFinish seconds.
  bool CheckFinishTime(DateTime time, double totalSecToFinish) const;
  // time2 − time1 ≥ totalSecToFinish seconds.
  static bool CheckFinishTime(DateTime time1, DateTime time2, double totalSecToFinish);

  // Minutes to add to a time in the device's current zone to bring it to the
  // zone of the first launch ("timeZone"): stored − current (+07:00 then
  // +09:00 gives -120). Stores the current zone when none is stored yet, or
  // when the stored text is not an offset (with a warning), and gives 0.
  int BuTruChechLechMuiGio() const;

  // Fetches the server time (from the first address, `waitAgain` seconds of
  // game time between attempts, never giving up) and calls onDone with it in
  // the first launch's zone. Runs as a task of this object.
  engine::TaskHandle GetTimeOnline(float waitAgain, std::function<void(DateTime)> onDone);

  // Host name of address `index` ("https://www.example.org" ->
  // "www.example.org"); empty when there is no such address.
  std::string GetHostNameOrAddress(int index) const;
  int HostCount() const { return static_cast<int>(urls.size()); }

  // ---- Durations and countdowns -------------------------------------------
  // `timeSpan` as text; below one second (or negative) shows as zero. With
  // `isAutoNextFormat` the pattern is chosen from the length (a day or more:
  // formatTimeSpanDayHour; else formatTimeSpanHMS, or with `isMinFormatMS`
  // and a zero hours part formatTimeSpanMS, when `format` is HMS;
  // formatTimeSpanMS when `format` is MS). Without it an empty `format`
  // means formatTimeSpanHMS.
  std::string DisplayTime(TimeSpan timeSpan, std::string_view format = {}, bool isAutoNextFormat = false,
                          bool isMinFormatMS = false) const;
  // Counts down to `DateTimeNext` on `labelTime` once per second of real
  // time, showing firstStr + strColor + the remaining time in `format`
  // (copied to `labelTimeClone` when given). onIntEvent gets the whole
  // seconds left at each tick; onDone runs once the remaining time is below
  // zero. Raising `onStop` ends it without onDone. The remaining time is
  // counted by the ticks, not read again from the clock; the countdown goes
  // on while the label is hidden, and skips a label that has been destroyed.
  // `onStop` must outlive the countdown or be raised before it goes.
  engine::TaskHandle CountDownTime(DateTime DateTimeNext, engine::ui::UILabel* labelTime,
                                   std::string firstStr, std::string strColor, std::string format,
                                   engine::ui::UILabel* labelTimeClone = nullptr,
                                   std::function<void()> onDone = {},
                                   std::function<void(int)> onIntEvent = {},
                                   engine::ui::Signal<>* onStop = nullptr);

  // ---- State for diagnostics and tests -------------------------------------
  // A resume is being re-synchronised.
  bool IsPauseApp() const { return isPauseApp; }
  // At pause: the counter reading; after a resume: seconds from pause to the
  // end of re-synchronisation.
  double TimePauseApp() const { return timePauseApp; }
  const std::vector<std::string>& Urls() const { return urls; }

 private:
  engine::Task StartUp();
  engine::Task Resume();
  engine::Task GetTimeOnlineTask(double waitAgain, std::function<void(DateTime)> onDone);
  // Asks the addresses in turn until one answers; `*out` gets its time in
  // the first launch's zone, and `*arrivedAt` the counter reading then.
  engine::Task FetchServerTime(double waitAgain, bool atStartUp, std::optional<DateTime>* out,
                               double* arrivedAt);
  engine::Task CountDown(DateTime next, engine::Ref<engine::ui::UILabel> label, std::string prefix,
                         std::string format, engine::Ref<engine::ui::UILabel> clone,
                         std::function<void()> onDone, std::function<void(int)> onIntEvent);
  void DecideDay();
  void DecideWeek();
  void DecideRetention();
  double RealNow() const;
  void LogUnparsable(std::string_view text) const;

  DateTime timeOnline{};  // anchor of the clock
  double deltaTime = 0;   // counter reading when the anchor was set
  std::vector<std::string> urls;
  bool isPauseApp = false;
  double timePauseApp = 0;
  bool isFirst = false;  // the first pause notification has been seen
  engine::TaskHandle resumeTask;
  std::vector<bool> failedOnce_;  // per address: a failure has been logged
  bool warnedUnreachable_ = false;
};
