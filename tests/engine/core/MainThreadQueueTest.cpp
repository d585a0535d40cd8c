// Work posted from other threads runs on the main thread at the start of the
// next frame, in order, and never after the world is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// The posters only queue closures. Those closures run inside RunPending on this thread, so seen
// needs no lock, and its size is fixed before any thread starts.
TEST(MainThreadQueueTest, KeepsEachThreadsOrderAndRunsEverythingOnce) {
  MainThreadQueue queue;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) queue.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  // RunPending returns how many functions it ran, so the loop ends once the total reaches 4 * 500
  // = 2000. A lost post would keep it spinning forever.
  std::size_t ran = 0;
  // The main thread drains while the posters post.
  while (ran < static_cast<std::size_t>(kThreads * kEach)) ran += queue.RunPending();
  for (auto& p : posters) p.join();
  EXPECT_EQ(queue.RunPending(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(MainThreadQueueTest, WorkPostedWhileRunningWaitsForTheNextRun) {
  MainThreadQueue queue;
  int runs = 0;
  // The lambda needs a name to post itself again, and it captures that name by reference, so again
  // has to outlive the runs below.
  std::function<void()> again = [&] {
    ++runs;
    queue.Post(again);
  };
  queue.Post(again);
  EXPECT_EQ(queue.RunPending(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.RunPending(), 1u);
  EXPECT_EQ(runs, 2);
  // Both runs posted again, so one function is still waiting when the queue closes.
  queue.Close();
}

TEST(MainThreadQueueTest, AThrowingFunctionIsLoggedAndTheRestStillRun) {
  MainThreadQueue queue;
  std::vector<int> order;
  queue.Post([&] { order.push_back(1); });
  queue.Post([] { throw std::runtime_error("boom"); });
  queue.Post([&] { order.push_back(3); });
  LogCapture log;
  // The function that throws counts as run: three are reported, though only two pushed a number.
  EXPECT_EQ(queue.RunPending(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Has(LogLevel::Error, "boom"));
}

TEST(MainThreadQueueTest, AClosedQueueDropsWaitingWorkAndRefusesMore) {
  MainThreadQueue queue;
  auto captured = std::make_shared<int>(0);
  bool ran = false;
  queue.Post([captured, &ran] { ran = true; });
  // One owner is the local pointer, the other is the capture inside the waiting function.
  EXPECT_EQ(captured.use_count(), 2);
  queue.Close();
  EXPECT_EQ(captured.use_count(), 1) << "waiting work keeps its captures after close";
  EXPECT_FALSE(queue.Post([captured, &ran] { ran = true; }));
  EXPECT_EQ(captured.use_count(), 1) << "refused work keeps its captures";
  EXPECT_EQ(queue.RunPending(), 0u);
  EXPECT_FALSE(ran);
}

// Records in its Update whether posted work already ran this frame.
class SeesPosted : public Component {
 public:
  // Update reads through this without a null check, so it must be set before the first frame.
  const bool* flag = nullptr;
  std::vector<bool> seen;
  void Update() override { seen.push_back(*flag); }
};

TEST(MainThreadQueueTest, TheWorldRunsPostedWorkBeforeTheFrameAndClosesOnExit) {
  std::shared_ptr<MainThreadQueue> queue;
  bool posted = false;
  {
    World world;
    // Sharing ownership keeps the queue alive after the world, so its closed state can still be
    // asked for below.
    queue = world.MainQueue();
    auto* c = world.CreateObject("watcher")->AddComponent<SeesPosted>();
    c->flag = &posted;
    world.Frame(1.f / 60.f);
    // Joining first makes sure the post has finished, so a flag that is still false means the work
    // waits for a frame.
    std::thread([&] { queue->Post([&] { posted = true; }); }).join();
    EXPECT_FALSE(posted) << "posted work ran outside a frame";
    world.Frame(1.f / 60.f);
    EXPECT_EQ(c->seen, (std::vector<bool>{false, true})) << "the frame's hooks ran before the posted work";
  }
  EXPECT_TRUE(queue->Closed());
  EXPECT_FALSE(queue->Post([] {}));
}

}  // namespace
}  // namespace engine
