/*
 * Keeps a game clock as an anchor pair: a date and time (timeOnline) and the real-time counter's
 * reading when it held (deltaTime). The current time is the anchor plus the counter's advance
 * since then. Awake anchors it to the device; start-up and resume anchor it again to a time
 * server's Date header when online time is allowed. The day, week and retention decisions compare
 * this clock with dates kept in the preferences, so start-up runs them after the anchoring, with
 * retention last because it depends on the day's result.
 */
#include "game/timeservice/MyTime.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Settings.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/services/Services.h"
#include "game/ads/BridgeController.h"
#include "game/device/ConnectInternetManager.h"
#include "game/timeservice/TimeServers.h"

using engine::Cat;
using engine::Log;
using engine::Prefs;
namespace services = engine::services;
namespace net = engine::net;

MyTime* MyTime::instance = nullptr;

namespace {

// A page of a large web site runs to hundreds of kilobytes; only the headers
// matter, so the body is cut short (the headers of a cut answer still count).
constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// The device service's offset wins; the wall clock's stands in when there is no such service.
std::chrono::seconds DeviceOffset() {
  if (auto* device = services::Device()) return device->UtcOffset();
  return engine::Wall().UtcOffset();
}

// The device's local time now.
DateTime DeviceNow() { return timetext::FromUtc(engine::Wall().UtcNow(), DeviceOffset()); }

// The server's time from an answer, in the device's current zone; or why not.
std::optional<DateTime> ServerTimeOf(const net::HttpResponse& r, std::string& why) {
  // The status only has to exist: a 404 or a redirect with a Date header serves as well as a 200.
  // TooLarge counts because the request caps the body at kMaxBodyBytes.
  const bool answered =
      r.status > 0 && (r.error == net::HttpError::None || r.error == net::HttpError::TooLarge);
  if (!answered) {
    why = r.Describe();
    return std::nullopt;
  }
  const std::string* date = r.Header("date");
  if (!date) {
    why = Cat("HTTP ", r.status, " without a Date header");
    return std::nullopt;
  }
  auto utc = timetext::ParseHttpDate(*date);
  if (!utc) {
    // Cut to 64 characters, so a long malformed header cannot fill the log.
    why = Cat("a Date header that does not read as a date: '", date->substr(0, 64), "'");
    return std::nullopt;
  }
  return timetext::FromUtc(*utc, DeviceOffset());
}

double Seconds(TimeSpan span) { return std::chrono::duration<double>(span).count(); }

}  // namespace

void MyTime::Describe(engine::FieldTable<MyTime>& t) {
  t.Field("isAllowGetTimeOnline", &MyTime::isAllowGetTimeOnline)
      .Field("requestTimeout", &MyTime::requestTimeout)
      .Field("format", &MyTime::format)
      .Field("formatShortDateDayMonthYear", &MyTime::formatShortDateDayMonthYear)
      .Field("formatMonthFull", &MyTime::formatMonthFull)
      .Field("formatShortDate", &MyTime::formatShortDate)
      .Field("formatShortDayYear", &MyTime::formatShortDayYear)
      .Field("formatTimeSpan", &MyTime::formatTimeSpan)
      .Field("formatTimeSpanDayHour", &MyTime::formatTimeSpanDayHour)
      .Field("formatTimeSpanMS", &MyTime::formatTimeSpanMS)
      .Field("formatTimeSpanHMS", &MyTime::formatTimeSpanHMS)
      .Field("formatTimeSpanHM", &MyTime::formatTimeSpanHM);
}

MyTime::MyTime() : isAllowGetTimeOnline(engine::settings::GetBool("time.isAllowGetTimeOnline", false)) {}

// The first object to wake becomes the instance; a later one destroys its own object and leaves
// before setting up any clock state.
void MyTime::Awake() {
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
  // The device's time serves until a server answers, so GetCurrentTime works from here on.
  timeOnline = DeviceNow();
  deltaTime = RealNow();
  urls = TimeServerAddresses();
  // Parallel to urls: FetchServerTime logs just the first failure of an address.
  failedOnce_.assign(urls.size(), false);
}

void MyTime::Start() {
  // A duplicate must not run the start-up a second time.
  if (instance != this) return;
  StartTask(StartUp(), "time-start-up");
}

void MyTime::OnDestroy() {
  // A duplicate's destruction must leave the real instance registered.
  if (instance == this) instance = nullptr;
}

double MyTime::RealNow() const { return world().time().RealTime(); }

// ------------------------------------------------------------------ the clock

DateTime MyTime::GetCurrentTime(bool isResetTime) const {
  // Anchored at 10:00:00 with the counter at 5, a read at 65.4 gives 10:01:00.4, returned as
  // 10:01:00. Changing the device's clock meanwhile has no effect, since only the counter is read.
  const DateTime now =
      timeOnline + std::chrono::duration_cast<TimeSpan>(std::chrono::duration<double>(RealNow() - deltaTime));
  // The reset form is midnight of the current day.
  if (isResetTime) return std::chrono::floor<std::chrono::days>(now);
  // Written and read back as a time string: whole seconds.
  return std::chrono::floor<std::chrono::seconds>(now);
}

std::string MyTime::GetCurrentTimeStr(bool isResetTime) const {
  return GetStrTime(GetCurrentTime(isResetTime), format);
}

std::string MyTime::GetStrTime(DateTime time, std::string_view pattern) const {
  // An empty pattern stands for the clock's own format.
  return timetext::Format(time, pattern.empty() ? std::string_view(format) : pattern);
}

std::optional<DateTime> MyTime::TryGetTime(std::string_view text, std::string_view pattern) const {
  return timetext::Parse(text, pattern.empty() ? std::string_view(format) : pattern, GetCurrentTime(false));
}

void MyTime::LogUnparsable(std::string_view text) const {
  Log::Warning(Cat("Không thể Parse string time(", text, ") nên sẽ return currentTime!"));
}

// Unreadable text is logged and counts as now. Code that must tell the two apart calls TryGetTime,
// as DecideDay and DecideWeek do.
DateTime MyTime::GetTime(std::string_view text, std::string_view pattern) const {
  if (auto t = TryGetTime(text, pattern)) return *t;
  LogUnparsable(text);
  return GetCurrentTime(false);
}

bool MyTime::CheckNewDay(DateTime timeOld) const {
  using namespace std::chrono;
  // Dates are compared, not elapsed hours: 23:59 to 00:01 is a new day, 00:01 to 23:59 on one date
  // is not. A clock that now reads earlier than timeOld gives false.
  const year_month_day now{floor<days>(GetCurrentTime(false))};
  const year_month_day old{floor<days>(timeOld)};
  // Year, then month, then day: the calendar order of the dates.
  const bool later = now > old;
  if (later) Log::Info("New Day!!");
  return later;
}

bool MyTime::CheckNewWeek(DateTime timeOld) const {
  using namespace std::chrono;
  // Starting one day on makes a Monday lead to the following Monday, not to itself. The time of
  // day is kept: from Wednesday 15:00 the new week begins on Monday at 15:00, and at 14:59 it is
  // still the old one.
  DateTime t = timeOld + days(1);
  while (weekday{floor<days>(t)} != Monday) t += days(1);
  const bool reached = t <= GetCurrentTime(false);
  if (reached) Log::Info("New Week!!");
  return reached;
}

// Reaching the total exactly counts as finished. A start time in the future gives a negative span,
// unfinished for a total of 0 or more.
bool MyTime::CheckFinishTime(DateTime time, double totalSecToFinish) const {
  return Seconds(GetCurrentTime(false) - time) >= totalSecToFinish;
}

bool MyTime::CheckFinishTime(DateTime time1, DateTime time2, double totalSecToFinish) {
  return Seconds(time2 - time1) >= totalSecToFinish;
}

// Minutes to add to a time in the device's zone to express it in the stored zone. Stored +07:00
// with the device at +09:00 gives 420 - 540 = -120, so 12:00 becomes 10:00 and travel does not
// shift the game's day. The stored zone is replaced, with a result of 0, only when it is missing
// or the offsets cannot be read.
int MyTime::BuTruChechLechMuiGio() const {
  const std::string current = engine::FormatUtcOffset(DeviceOffset());
  auto& prefs = Prefs();
  if (!prefs.HasKey("timeZone")) {
    prefs.SetString("timeZone", current);
    return 0;
  }
  const std::string stored = prefs.GetString("timeZone");
  if (stored == current) return 0;
  const auto storedMinutes = timetext::ParseUtcOffsetMinutes(stored);
  const auto currentMinutes = timetext::ParseUtcOffsetMinutes(current);
  if (!storedMinutes || !currentMinutes) {
    Log::Warning(Cat("The stored time zone '", stored, "' is not an offset like +07:00; the device's zone ",
                     current, " takes its place"));
    prefs.SetString("timeZone", current);
    return 0;
  }
  return *storedMinutes - *currentMinutes;
}

std::string MyTime::GetHostNameOrAddress(int index) const {
  if (index < 0 || index >= static_cast<int>(urls.size())) return {};
  return HostOfAddress(urls[static_cast<std::size_t>(index)]);
}

// ------------------------------------------------------------ server time

engine::Task MyTime::FetchServerTime(double waitAgain, bool atStartUp, std::optional<DateTime>* out,
                                     double* arrivedAt) {
  // Asks the addresses in turn, one request at a time, and finishes only once one has given a
  // time, so callers read *out unchecked. Both out pointers lead into the awaiting coroutine,
  // which must stay alive until then.
  std::size_t index = 0;
  std::size_t failuresInARow = 0;
  while (true) {
    net::HttpCall call;
    std::string why;
    std::optional<DateTime> local;
    if (!services::Http()) {
      // A tool or a test scene without services: nothing to ask, nothing to warn about.
      Log::Info("The clock has no HTTP client in this run; it keeps the device's time");
      co_await engine::Until([] { return services::Http() != nullptr; });
    }
    // Fetched after the wait above, which ends when a client appears.
    net::HttpClient* http = services::Http();
    if (urls.empty()) {
      why = "no time server address is set";
    } else {
      // requestTimeout is in seconds; the 0.05 floor turns a zero or negative setting into 50 ms.
      const auto timeout =
          std::chrono::milliseconds(static_cast<long long>(std::max(0.05f, requestTimeout) * 1000));
      net::HttpRequest request;
      request.url = urls[index];
      request.timeout = timeout;
      request.connectTimeout = timeout;
      request.maxBodyBytes = kMaxBodyBytes;
      request.maxRedirects = 0;  // a redirect's answer carries the Date header too
      call = http->Get(std::move(request));
      co_await net::UntilDone(call);
      local = ServerTimeOf(call.Response(), why);
      if (!call.Done()) why = "the request was cancelled";
    }
    // The counter is read right at the answer, so a caller's later waits do not skew the anchor.
    if (local) {
      *arrivedAt = RealNow();
      *out = *local + std::chrono::minutes(BuTruChechLechMuiGio());
      if (atStartUp && warnedUnreachable_)
        Log::Info(Cat("The time server ", urls[index], " answered; daily features start"));
      co_return;
    }
    // Needs no reset, since a success leaves the loop. With three addresses the third failure
    // means each has been tried once, and the start-up warning follows.
    ++failuresInARow;
    if (index < failedOnce_.size() && !failedOnce_[index]) {
      failedOnce_[index] = true;
      Log::Info(Cat("Time server ", urls[index], " failed: ", why));
    }
    if (atStartUp && !warnedUnreachable_ && (urls.empty() || failuresInARow >= urls.size())) {
      warnedUnreachable_ = true;
      Log::Warning("no time server reachable; daily features wait");
    }
    // Moves to the next address, wrapping to the first. The pause before asking it runs on game
    // time.
    if (!urls.empty()) index = (index + 1) % urls.size();
    co_await engine::GameSeconds(waitAgain);
  }
}

// Hands the time to onDone and leaves the clock's own anchor alone. It asks even when
// isAllowGetTimeOnline is off.
engine::TaskHandle MyTime::GetTimeOnline(float waitAgain, std::function<void(DateTime)> onDone) {
  return StartTask(GetTimeOnlineTask(waitAgain, std::move(onDone)), "time-online");
}

engine::Task MyTime::GetTimeOnlineTask(double waitAgain, std::function<void(DateTime)> onDone) {
  std::optional<DateTime> time;
  double arrivedAt = 0;
  co_await FetchServerTime(waitAgain, false, &time, &arrivedAt);
  if (onDone) onDone(*time);
}

// ------------------------------------------------------------ start-up

engine::Task MyTime::StartUp() {
  // Stored before any fetch, so the zone correction starts from a known zone.
  if (!Prefs().HasKey("timeZone")) Prefs().SetString("timeZone", engine::FormatUtcOffset(DeviceOffset()));
  if (isAllowGetTimeOnline) {
    std::optional<DateTime> serverTime;
    double arrivedAt = 0;
    // Start-up stays here until a server answers, so with online time allowed the decisions below
    // do not run on the device's time.
    co_await FetchServerTime(kRetrySeconds, true, &serverTime, &arrivedAt);
    // Nothing suspends between these two lines, so no other task sees half of a new anchor.
    deltaTime = arrivedAt;
    timeOnline = *serverTime;
    isCheckedTimeOnline = true;
    Log::Info(Cat("Clock anchored to the server time: ", GetCurrentTimeStr(false), " (isCheckedTimeOnline)"));
  }
  // DecideRetention reports through the bridge, so the decisions wait until it exists and has set
  // its flag.
  co_await engine::Until([] {
    auto* bridge = Corvane::Bridge::BridgeController::instance;
    return bridge && bridge->isCheckFirebase;
  });
  DecideDay();
  DecideWeek();
  DecideRetention();
  // Set after all three decisions, so their flags are final once this reads true.
  isDoneStart = true;
  if (!Qeru::ConnectInternetManager::instance) {
    engine::GameObject* holder = world().CreateObject("Connect Internet Manager");
    holder->AddComponent<Qeru::ConnectInternetManager>();
  }
}

void MyTime::DecideDay() {
  auto& prefs = Prefs();
  // With no stored date, this start counts as a new day.
  if (!prefs.HasKey("FirstLoginDay")) {
    isFirstLoginNewDay = true;
    prefs.SetString("FirstLoginDay", GetCurrentTimeStr(false));
    return;
  }
  const std::string text = prefs.GetString("FirstLoginDay");
  const auto old = TryGetTime(text);
  if (!old) {
    // Counts as today; written again so that tomorrow is a new day.
    LogUnparsable(text);
    prefs.SetString("FirstLoginDay", GetCurrentTimeStr(false));
    return;
  }
  if (CheckNewDay(*old)) {
    isFirstLoginNewDay = true;
    prefs.SetString("FirstLoginDay", GetCurrentTimeStr(false));
  }
}

void MyTime::DecideWeek() {
  auto& prefs = Prefs();
  if (!prefs.HasKey("FirstLoginWeek")) {
    isFirstLoginNewWeek = true;
    // Stored as midnight, so the first change of week falls on Monday at 00:00.
    prefs.SetString("FirstLoginWeek", GetCurrentTimeStr(true));
    return;
  }
  const std::string text = prefs.GetString("FirstLoginWeek");
  const auto old = TryGetTime(text);
  if (!old) {
    // Read as now, the next week begins next Monday at this time of day;
    // written so that it does.
    LogUnparsable(text);
    prefs.SetString("FirstLoginWeek", GetCurrentTimeStr(false));
    return;
  }
  if (CheckNewWeek(*old)) {
    isFirstLoginNewWeek = true;
    prefs.SetString("FirstLoginWeek", GetCurrentTimeStr(false));
  }
}

void MyTime::DecideRetention() {
  // Relies on DecideDay having run. Further starts on the same day leave the count alone.
  if (!isFirstLoginNewDay) return;
  auto& prefs = Prefs();
  auto* bridge = Corvane::Bridge::BridgeController::instance;
  if (prefs.GetInt("retention", -1) == -1) {
    prefs.SetInt("retention", 0);
    if (bridge) bridge->SetPropertyRetendDay("0");
    prefs.SetString("FirstLoginGameDay", GetCurrentTimeStr(false));
    return;
  }
  // Thirty hours give 1.25, which is cut to 1 and raised to 2; exactly 24 hours stay 1.
  const double d = Seconds(GetCurrentTime(false) - GetTime(prefs.GetString("FirstLoginGameDay"))) / 86400.0;
  // Whole days, rounded up; a clock earlier than the first day counts 0
  // (below it, -1 would read as "never set" and restart the count).
  int n = static_cast<int>(d);
  if (n < d) ++n;
  if (n < 0) n = 0;
  prefs.SetInt("retention", n);
  if (bridge) bridge->SetPropertyRetendDay(std::to_string(n));
}

// ------------------------------------------------------------ pause and resume

void MyTime::OnApplicationPause(bool paused) {
  if (instance != this) return;
  // The very first call is ignored, whatever its value; isFirst turns true once it has passed.
  if (!isFirst) {
    isFirst = true;
    return;
  }
  if (paused) {
    // A counter reading for now; Resume turns it into the length of the absence.
    timePauseApp = RealNow();
    return;
  }
  // An unfinished resume is stopped first, so two tasks never both move the anchor and
  // timePauseApp.
  StopTask(resumeTask);
  isPauseApp = true;
  resumeTask = StartTask(Resume(), "time-resume");
}

engine::Task MyTime::Resume() {
  if (!isAllowGetTimeOnline) {
    // The anchor stays as it is here; isPauseApp just holds for the minimum wait.
    co_await engine::RealSeconds(kResumeFloorSeconds);
    isPauseApp = false;
    timePauseApp = RealNow() - timePauseApp;
    co_return;
  }
  const double r0 = RealNow();
  std::optional<DateTime> time;
  double arrivedAt = 0;
  co_await FetchServerTime(kResumeRetrySeconds, false, &time, &arrivedAt);
  // Waits only for what is left of the minimum; an answer that took longer leaves 0.
  co_await engine::RealSeconds(std::max(0.0, r0 + kResumeFloorSeconds - RealNow()));
  // Anchored at the counter reading of the answer, not of the end of the
  // wait: the time is the server's when it arrived.
  deltaTime = arrivedAt;
  timeOnline = *time;
  // Counts from the pause up to this point, so the fetch and the wait are included.
  timePauseApp = RealNow() - timePauseApp;
  isPauseApp = false;
}

TW_REGISTER_COMPONENT(MyTime)
