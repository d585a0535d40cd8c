#pragma once
// Shared pieces of the frame-task tests: a fake engine loop and guard objects.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tasks.h"

namespace tasks_test {

// Mimics the world's frame: real time advances by dt, game time by dt x scale;
// fixed steps of 1/60 s come from a scaled-time accumulator (at most 5 per
// frame), each followed by a "physics step"; then the frame tick.
struct FakeLoop {
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr double kFixed = 1.0 / 60.0;

  engine::Scheduler sched;
  double scale = 1.0;
  double game = 0.0, real = 0.0, accumulator = 0.0;
  int frame = 0;        // number of the frame being run (1 for the first)
  int physicsDone = 0;  // physics steps completed
  bool inUpdate = false;

  // `update` runs where the components' frame hooks would: after the fixed
  // steps, before the frame tick.
  template <class F>
  void Frame(double dt, F&& update) {
    ++frame;
    real += dt;
    game += dt * scale;
    accumulator += dt * scale;
    sched.SetNow(game, real);
    int steps = 0;
    while (accumulator + 1e-9 >= kFixed && steps < 5) {
      accumulator -= kFixed;
      sched.TickFixed();
      ++physicsDone;
      ++steps;
    }
    if (steps == 5 && accumulator > kFixed) accumulator = 0.0;
    inUpdate = true;
    update();
    inUpdate = false;
    sched.TickFrame(game, real);
  }
  void Frame(double dt = kFrame) {
    Frame(dt, [] {});
  }
  void Frames(int n, double dt = kFrame) {
    for (int k = 0; k < n; ++k) Frame(dt);
  }
};

// Owns heap memory, so a double destruction is an ASan report and a missed
// destruction is a leak; the live count shows both as numbers.
struct Guard {
  static inline int live = 0;
  std::unique_ptr<int> memory = std::make_unique<int>(7);
  Guard() { ++live; }
  Guard(const Guard&) : Guard() {}
  ~Guard() { --live; }
};

// Every test ends with no frame and no guard left.
class TasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framesBefore_ = engine::Scheduler::LiveFrameCount();
    Guard::live = 0;
  }
  void TearDown() override {
    loop_.reset();
    EXPECT_EQ(engine::Scheduler::LiveFrameCount(), framesBefore_) << "coroutine frames leaked";
    EXPECT_EQ(Guard::live, 0) << "guard objects leaked or destroyed twice";
  }
  FakeLoop& Loop() {
    if (!loop_) loop_.emplace();
    return *loop_;
  }
  engine::Scheduler& Sched() { return Loop().sched; }

 private:
  std::optional<FakeLoop> loop_;
  std::size_t framesBefore_ = 0;
};

}  // namespace tasks_test
