// Durations as text and the one-second label countdowns of the time service.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UILabel.h"
#include "game/timeservice/MyTime.h"

namespace {

constexpr TimeSpan kOneSecond = std::chrono::seconds(1);

}  // namespace

std::string MyTime::DisplayTime(TimeSpan timeSpan, std::string_view pattern, bool isAutoNextFormat,
                                bool isMinFormatMS) const {
  // For a custom pattern FormatSpan writes the magnitude and drops the sign, so without this the
  // last tick of a countdown, at minus one second, would show 00:00:01 instead of zero.
  if (timeSpan < kOneSecond) timeSpan = TimeSpan::zero();
  std::string_view chosen = pattern;
  if (isAutoNextFormat) {
    const auto whole = std::chrono::floor<std::chrono::seconds>(timeSpan);
    // Used only for spans under a day, where it equals the total of whole hours: 59 min 30 s gives
    // 0 and so the mm:ss pattern, 60 min gives 1 and so hh:mm:ss.
    const long long hoursPart = whole.count() / 3600 % 24;
    if (timeSpan >= std::chrono::days(1))
      chosen = formatTimeSpanDayHour;
    else if (pattern == formatTimeSpanHMS && isMinFormatMS)
      chosen = hoursPart == 0 ? formatTimeSpanMS : formatTimeSpanHMS;
    else
      chosen = pattern == formatTimeSpanMS ? formatTimeSpanMS : formatTimeSpanHMS;
  } else if (pattern.empty()) {
    chosen = formatTimeSpanHMS;
  }
  return timetext::FormatSpan(timeSpan, chosen);
}

engine::TaskHandle MyTime::CountDownTime(DateTime DateTimeNext, engine::ui::UILabel* labelTime,
                                         std::string firstStr, std::string strColor, std::string pattern,
                                         engine::ui::UILabel* labelTimeClone, std::function<void()> onDone,
                                         std::function<void(int)> onIntEvent, engine::ui::Signal<>* onStop) {
  if (labelTime) labelTime->gameObject().SetActive(true);
  engine::TaskHandle handle =
      StartTask(CountDown(DateTimeNext, labelTime, firstStr + strColor, std::move(pattern), labelTimeClone,
                          std::move(onDone), std::move(onIntEvent)),
                "count-down");
  // A task that is no longer running has nothing to stop, so no connection is made for it.
  if (onStop && TaskRunning(handle)) {
    // Weak on both sides: a raise after the countdown ended (or after this
    // object went) does nothing, and the handle's generation keeps it from
    // stopping another task in a reused slot.
    onStop->ConnectOnce([self = engine::Ref<MyTime>(this), handle]() mutable {
      if (MyTime* me = self.Get()) me->StopTask(handle);
    });
  }
  return handle;
}

// The texts and callbacks are taken by value because the coroutine outlives the call that started
// it.
engine::Task MyTime::CountDown(DateTime next, engine::Ref<engine::ui::UILabel> label, std::string prefix,
                               std::string pattern, engine::Ref<engine::ui::UILabel> clone,
                               std::function<void()> onDone, std::function<void(int)> onIntEvent) {
  TimeSpan remaining = next - GetCurrentTime(false);
  while (true) {
    if (onIntEvent)
      onIntEvent(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(remaining).count()));
    // Looked up again at each tick, since the label can be destroyed during the wait. The clone
    // copies the label's text, so it stops changing once the label is gone.
    if (engine::ui::UILabel* l = label.Get()) {
      l->SetText(prefix + DisplayTime(remaining, pattern, false, false));
      if (engine::ui::UILabel* c = clone.Get()) c->SetText(l->Text());
    }
    // Zero is not yet the end: a start at 2 s ticks with 2, 1, 0 and -1, and onDone follows the
    // -1, about three seconds after the start.
    if (remaining < TimeSpan::zero()) {
      if (onDone) onDone();
      co_return;
    }
    co_await engine::RealSeconds(1.0);
    remaining -= kOneSecond;
  }
}
