#pragma once
// Vector drawings rasterised ahead of their first draw. Scenes, templates and
// their copies announce their drawings as they are built (Prepare); a worker
// thread rasterises them in that order, so a panel opened or a vehicle shown
// later finds its picture ready instead of making its frame wait. Take hands
// a picture over once: ready, finished by the worker while the caller waits,
// or rasterised on the spot when the worker has not reached it.
//
// The worker runs at low priority, on time the game leaves idle.
// The renderer owns one and asks it for every inline drawing it uploads;
// nothing here touches the renderer, the log or the world, so the worker
// shares no state with the main thread but the queue. Destruction stops the
// worker after the drawing in hand.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/core/Resources.h"
#include "engine/render/Image.h"

namespace engine {

class ShapeCache {
 public:
  struct Picture {
    Image image;
    float pixelsPerUnit = 100;
    std::string error;  // not empty: the drawing is invalid (image empty)
  };

  ShapeCache() = default;
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // Queues a drawing under its key (once per key until it is taken); the
  // key holds the drawing's JSON text from `jsonAt` on (the worker reads it
  // from there, so nothing but the key is copied).
  void Prepare(const std::string& key, size_t jsonAt = 0);
  // Lets the worker begin (drawings queued before wait until then).
  void Start();
  // The picture of a drawing, taken out of the cache.
  Picture Take(const std::string& key, const Json& drawing);
  // Drawings queued or in the worker's hands.
  int Pending() const;
  // Pictures made by the worker so far.
  int MadeAhead() const;

  static Picture Make(const Json& drawing);

 private:
  struct Entry {
    enum class State { Queued, Working, Done } state = State::Queued;
    size_t jsonAt = 0;  // where the drawing's text starts in the key
    Picture picture;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
  std::deque<std::string> queue_;
  std::thread worker_;
  bool stop_ = false;
  int madeAhead_ = 0;
};

}  // namespace engine
