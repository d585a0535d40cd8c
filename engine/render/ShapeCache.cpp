#include "engine/render/ShapeCache.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/ShapeRaster.h"

namespace engine {

ShapeCache::~ShapeCache() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

ShapeCache::Picture ShapeCache::Make(const Json& drawing) {
  Picture p;
  shapes::Drawing d;
  if (!shapes::ParseDrawing(drawing, d, p.error)) {
    if (p.error.empty()) p.error = "not a drawing";
    return p;
  }
  p.image = shapes::Rasterize(d);
  p.pixelsPerUnit = d.pixelsPerUnit;
  return p;
}

void ShapeCache::Prepare(const std::string& key, size_t jsonAt) {
  std::lock_guard lock(mutex_);
  if (stop_ || entries_.count(key)) return;
  auto e = std::make_unique<Entry>();
  e->jsonAt = std::min(jsonAt, key.size());
  entries_.emplace(key, std::move(e));
  queue_.push_back(key);
  wake_.notify_one();
}

void ShapeCache::Start() {
  std::lock_guard lock(mutex_);
  if (!stop_ && !worker_.joinable()) worker_ = std::thread([this] { Run(); });
}

ShapeCache::Picture ShapeCache::Take(const std::string& key, const Json& drawing) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    lock.unlock();
    return Make(drawing);
  }
  Entry* e = it->second.get();
  if (e->state == Entry::State::Queued) {
    // Not reached yet: made here, at once, rather than waiting in line.
    std::erase(queue_, key);
    entries_.erase(it);
    lock.unlock();
    return Make(drawing);
  }
  done_.wait(lock, [e] { return e->state == Entry::State::Done; });
  Picture p = std::move(e->picture);
  entries_.erase(key);
  return p;
}

int ShapeCache::Pending() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [key, e] : entries_) n += e->state != Entry::State::Done;
  return n;
}

int ShapeCache::MadeAhead() const {
  std::lock_guard lock(mutex_);
  return madeAhead_;
}

void ShapeCache::Run() {
  // Background work: it runs on time the game leaves idle and never slows a
  // frame on a machine with one free core or none.
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const std::string key = std::move(queue_.front());
    queue_.pop_front();
    auto it = entries_.find(key);
    Entry* e = it->second.get();
    e->state = Entry::State::Working;
    // The key stays put while Working (Take waits for it), so it is read unlocked.
    const std::string& text = it->first;
    lock.unlock();
    const Json drawing =
        Json::parse(text.begin() + static_cast<std::ptrdiff_t>(e->jsonAt), text.end(), nullptr, false);
    Picture p = Make(drawing);
    lock.lock();
    e->picture = std::move(p);
    e->state = Entry::State::Done;
    ++madeAhead_;
    done_.notify_all();
  }
}

}  // namespace engine
