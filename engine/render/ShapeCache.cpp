#include "engine/render/ShapeCache.h"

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

void ShapeCache::Prepare(const std::string& key, const Json& drawing) {
  std::lock_guard lock(mutex_);
  if (stop_ || entries_.count(key)) return;
  auto e = std::make_unique<Entry>();
  e->drawing = drawing;
  entries_.emplace(key, std::move(e));
  queue_.push_back(key);
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  wake_.notify_one();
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
    auto owned = std::move(it->second);
    entries_.erase(it);
    lock.unlock();
    return Make(owned->drawing);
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
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const std::string key = std::move(queue_.front());
    queue_.pop_front();
    Entry* e = entries_.at(key).get();
    e->state = Entry::State::Working;
    lock.unlock();
    Picture p = Make(e->drawing);  // the entry stays put while Working: Take waits for it
    lock.lock();
    e->picture = std::move(p);
    e->state = Entry::State::Done;
    ++madeAhead_;
    done_.notify_all();
  }
}

}  // namespace engine
