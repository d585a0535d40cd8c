// Durations on screen: the pattern rules of DisplayTime, and the one-second
// label countdowns with their callbacks and their stop event.
#include "engine/ui/UILabel.h"
#include "tests/game/timeservice/ClockFixture.h"

namespace clock_test {
namespace {

using namespace std::chrono;
using engine::ui::UILabel;

// Holds the rules that pick a pattern. With autoNext off the given pattern is used as it is, and
// an empty one renders as HMS. With it on, a day or more switches to the day-and-hour pattern, and
// the day pattern falls to HMS under a day. minMS lets HMS shrink to minutes and seconds under an
// hour, but an empty format stays HMS.
TEST_F(ClockTest, DisplayTimePicksAndRendersThePatterns) {
  CreateClock(false);
  const MyTime& t = *clock;
  // Each part has a different value, so a pattern that mixes up two parts shows in the text.
  const TimeSpan sample = days(1) + hours(2) + minutes(3) + seconds(4);
  const TimeSpan short_ = minutes(3) + seconds(4);
  const TimeSpan hourish = hours(1) + seconds(5);
  // Fractions are dropped, not rounded: 59 min 59.6 s reads 59:59. A part the pattern lacks is
  // lost, not carried over, so 65 minutes as MS reads 05:00. Negative spans read as zero.
  const struct {
    TimeSpan span;
    std::string format;
    bool autoNext, minMS;
    const char* expected;
  } cases[] = {
      // Fixed patterns: each part on its own.
      {sample, t.formatTimeSpan, false, false, "1d,02:03:04"},
      {sample, t.formatTimeSpanDayHour, false, false, "1d 02h"},
      {sample, t.formatTimeSpanMS, false, false, "03:04"},
      {sample, t.formatTimeSpanHMS, false, false, "02:03:04"},
      {sample, t.formatTimeSpanHM, false, false, "02h 03m"},
      {minutes(65), t.formatTimeSpanMS, false, false, "05:00"},
      {minutes(59) + milliseconds(59600), t.formatTimeSpanMS, false, false, "59:59"},
      {minutes(90), "", false, false, "01:30:00"},
      {milliseconds(999), t.formatTimeSpanMS, false, false, "00:00"},
      {-seconds(5), t.formatTimeSpanHMS, false, false, "00:00:00"},
      // Chosen by length.
      {sample, t.formatTimeSpanHMS, true, true, "1d 02h"},
      {days(1), t.formatTimeSpanMS, true, false, "1d 00h"},
      {short_, t.formatTimeSpanHMS, true, false, "00:03:04"},
      {short_, t.formatTimeSpanHMS, true, true, "03:04"},
      {hourish, t.formatTimeSpanHMS, true, true, "01:00:05"},
      {hours(2) + short_, t.formatTimeSpanMS, true, false, "03:04"},
      {short_, t.formatTimeSpan, true, false, "00:03:04"},
      {short_, "", true, true, "00:03:04"},
      {milliseconds(400), t.formatTimeSpanHMS, true, true, "00:00"},
  };
  for (auto& c : cases)
    EXPECT_EQ(t.DisplayTime(c.span, c.format, c.autoNext, c.minMS), c.expected)
        << c.format << " auto=" << c.autoNext << " minMS=" << c.minMS;
}

class CountdownTest : public ClockTest {
 protected:
  void SetUp() override {
    ClockTest::SetUp();
    StartClock(LocalAt("+07:00", 2026, 3, 7, 18, 0, 0), "+07:00");
    engine::GameObject* holder = World().CreateObject("TxtTime");
    label = holder->AddComponent<UILabel>();
    // Hidden on purpose, so a test can see that CountDownTime itself activates the label.
    holder->SetActive(false);
    clone = World().CreateObject("TxtTimeClone")->AddComponent<UILabel>();
  }

  // Plays frames for `seconds`; after each frame with a tick, keeps the
  // label's text.
  void Watch(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 1.5 s gives 90 frames, 6 s gives 360.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      // Relies on the test's tick callback filling `ticks`. The label must be alive, since its
      // text is read after a ticking frame.
      const std::size_t before = ticks.size();
      Frame();
      if (ticks.size() > before) texts.push_back(label->Text());
    }
  }

  UILabel* label = nullptr;
  UILabel* clone = nullptr;
  std::vector<int> ticks;
  std::vector<std::string> texts;
  double doneAt = -1;
  int doneCalls = 0;
};

// The time left is 3.5, 2.5, 1.5, 0.5 and -0.5 s on the five ticks. Cut toward zero these give 3,
// 2, 1, 0, 0, which is why zero appears twice. Done comes with the first tick below zero.
TEST_F(CountdownTest, ADeadlineAheadCountsDownOncePerSecondThenCallsDone) {
  const double start = RealTime();
  clock->CountDownTime(
      clock->GetCurrentTime() + milliseconds(3500), label, "Ends in ", "[ffcc00]", clock->formatTimeSpanMS,
      clone,
      [&] {
        ++doneCalls;
        doneAt = RealTime();
      },
      [&](int s) { ticks.push_back(s); });
  EXPECT_TRUE(label->gameObject().ActiveSelf()) << "the label is shown";
  texts.push_back(label->Text());  // the first tick runs at once
  Watch(6);
  EXPECT_EQ(texts, (std::vector<std::string>{"Ends in [ffcc00]00:03", "Ends in [ffcc00]00:02",
                                             "Ends in [ffcc00]00:01", "Ends in [ffcc00]00:00",
                                             "Ends in [ffcc00]00:00"}));
  EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1, 0, 0}));
  EXPECT_EQ(doneCalls, 1);
  // The first tick is at 0 s, so the fifth falls at 4 s, not at the 3.5 s deadline; one frame of
  // slack covers frame boundaries.
  EXPECT_NEAR(doneAt - start, 4.0, 1.0 / 60 + 1e-6);
  EXPECT_EQ(clone->Text(), label->Text());
}

TEST_F(CountdownTest, APastDeadlineShowsZeroOnceAndIsDoneAtOnce) {
  clock->CountDownTime(
      clock->GetCurrentTime() - hours(2), label, "", "", "", nullptr, [&] { ++doneCalls; },
      [&](int s) { ticks.push_back(s); });
  EXPECT_EQ(doneCalls, 1) << "within the call";
  EXPECT_EQ(label->Text(), "00:00:00");
  // The callback gets the raw time left, -2 h or -7200 s, while the label's text stops at zero.
  EXPECT_EQ(ticks, std::vector<int>{-7200});
  Watch(3);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(CountdownTest, TheStopEventEndsItWithoutDone) {
  engine::ui::Signal<> stop;
  engine::TaskHandle handle = clock->CountDownTime(
      clock->GetCurrentTime() + seconds(10), label, "", "", clock->formatTimeSpanMS, nullptr,
      [&] { ++doneCalls; }, [&](int s) { ticks.push_back(s); }, &stop);
  Watch(1.5);
  EXPECT_EQ(ticks, (std::vector<int>{10, 9}));
  stop.Emit();
  EXPECT_FALSE(clock->TaskRunning(handle));
  // Runs past the 10 s deadline, where a countdown still alive would have called done.
  Watch(12);
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_EQ(doneCalls, 0);
  EXPECT_EQ(label->Text(), "00:09");

  // A raise after a countdown ended stops nothing else.
  engine::ui::Signal<> late;
  // Zero seconds left is not yet past the deadline: the first tick sees 0 and the next, a second
  // later, sees -1 and calls done. Hence the 1.5 s watch.
  clock->CountDownTime(
      clock->GetCurrentTime(), label, "", "", "", nullptr, [&] { ++doneCalls; }, {}, &late);
  Watch(1.5);
  EXPECT_EQ(doneCalls, 1);
  engine::TaskHandle other = clock->CountDownTime(
      clock->GetCurrentTime() + seconds(5), label, "", "", "", nullptr, [&] { ++doneCalls; }, {}, nullptr);
  // Fails if the ended countdown still reacts to its signal in a way that stops a later task.
  late.Emit();
  EXPECT_TRUE(clock->TaskRunning(other));
}

TEST_F(CountdownTest, ALabelDestroyedMidwayLeavesTheCountdownRunning) {
  clock->CountDownTime(
      clock->GetCurrentTime() + seconds(2), label, "", "", clock->formatTimeSpanMS, clone,
      [&] { ++doneCalls; }, [&](int s) { ticks.push_back(s); });
  World().Destroy(&label->gameObject());
  label = nullptr;
  // Plain frames instead of Watch(), which would read the destroyed label. The 4 s cover the last
  // tick, -1, at 3 s.
  for (int i = 0; i < 240; ++i) Frame();
  EXPECT_EQ(ticks, (std::vector<int>{2, 1, 0, -1}));
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(clone->Text(), "00:02") << "the clone copies the label while it lives";
}

}  // namespace
}  // namespace clock_test
