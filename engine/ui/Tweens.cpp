/*
 * Runs tweens made from code. The Tweens facade finds the runner of the current world's UI system,
 * the runner stores each tween as a record in a pool, and the caller gets a handle that names the
 * record by index and generation. Update spends each tween's delay, captures its start value,
 * advances its loops and writes the sampled value to the transform. Ended records go on a free
 * list and are reused. Completion callbacks may add or kill tweens, so code that runs them must
 * not hold on to record pointers afterwards.
 */
#include "engine/ui/Tweens.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

// State of one tween. The raw target and link pointers do not keep their objects alive, so each
// has a life token beside it that Update checks first. delay holds the time still to wait and is
// counted down in place; from is filled in only when the run starts.
struct TweenRecord {
  std::uint32_t generation = 0;
  bool alive = false;
  TweenKind kind = TweenKind::Call;
  Transform* target = nullptr;
  std::weak_ptr<LifeToken> targetToken;
  std::weak_ptr<LifeToken> linkToken;
  GameObject* link = nullptr;
  bool hasLink = false;
  bool world = false;
  bool started = false;
  Vec3 from, to;
  float duration = 0, delay = 0, elapsed = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1, loop = 0;
  LoopType loopType = LoopType::Restart;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete;
};

// Slots are never removed, so an index stays valid for the life of the pool. Pointers into records
// do not: adding a tween can move them.
struct TweenHandle::Pool {
  using Record = TweenRecord;
  std::vector<Record> records;
  std::vector<std::uint32_t> free;

  // Gives null for a tween that has ended, even when its slot is in use again: Add raises the
  // generation on each reuse, so an old handle no longer matches.
  Record* Get(std::uint32_t index, std::uint32_t generation) {
    if (index >= records.size()) return nullptr;
    Record& r = records[index];
    return r.alive && r.generation == generation ? &r : nullptr;
  }
};

namespace {

using Record = TweenRecord;

// An expired token and one marked not alive both count as dead, so an object still held in memory
// after its destruction is not tweened.
bool Dead(const std::weak_ptr<LifeToken>& token) {
  auto t = token.lock();
  return !t || !t->alive;
}

// Must read the same property that Apply writes, or the tween would jump at its start. Scale is
// tested first because it has no world form here.
Vec3 Current(const Record& r) {
  if (r.kind == TweenKind::Scale) return r.target->LocalScale();
  return r.world ? r.target->Position() : r.target->LocalPosition();
}

void Apply(Record& r, Vec3 v) {
  if (r.kind == TweenKind::Scale)
    r.target->SetLocalScale(v);
  else if (r.world)
    r.target->SetPosition(v);
  else
    r.target->SetLocalPosition(v);
}

// Progress of the current loop (0..1) into a value.
void Sample(Record& r, float t) {
  // Calls have no value to write; they only wait for their completion.
  if (r.kind == TweenKind::Call || !r.target) return;
  // Loops count from 0, so a yoyo runs back on loops 1, 3, 5. Progress is mirrored before easing,
  // so the way back retraces the way out.
  bool back = r.loopType == LoopType::Yoyo && (r.loop % 2 == 1);
  float k = Evaluate(r.ease, back ? 1 - t : t);
  // Unclamped: eases that overshoot go past the ends.
  Apply(r, r.from + (r.to - r.from) * k);
}

TweenRunner* CurrentRunner() {
  World* w = World::Current();
  UISystem* ui = w ? w->GetSystem<UISystem>() : nullptr;
  if (!ui) {
    // Warns once per process, not once per call, so a world without UI does not flood the log.
    static bool warned = false;
    if (!warned) Log::Warning("Tweens: this world has no UI system; code-made tweens do not run");
    warned = true;
    return nullptr;
  }
  return &ui->Tweens();
}

}  // namespace

// ------------------------------------------------------------------ handle

#define TW_TWEEN_RECORD     \
  auto pool = pool_.lock(); \
  Record* r = pool ? pool->Get(index_, generation_) : nullptr

TweenHandle& TweenHandle::SetEase(Ease ease) {
  TW_TWEEN_RECORD;
  if (r) r->ease = ease;
  return *this;
}

// Works until the run has started and replaces whatever delay is left. Zero, negative and
// non-finite values mean no delay.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  TW_TWEEN_RECORD;
  if (r && !r->started) r->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  TW_TWEEN_RECORD;
  if (r) {
    // Zero becomes 1, because the last loop is worked out as loops - 1. Negative counts stay as
    // they are and mean endless.
    r->loops = loops == 0 ? 1 : loops;
    r->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) {
  TW_TWEEN_RECORD;
  if (r) r->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  TW_TWEEN_RECORD;
  if (r) r->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::SetLink(GameObject& owner) {
  TW_TWEEN_RECORD;
  if (r) {
    r->link = &owner;
    r->linkToken = owner.LifeTokenPtr();
    r->hasLink = true;
  }
  return *this;
}

bool TweenHandle::IsActive() const {
  TW_TWEEN_RECORD;
  return r != nullptr;
}

// Ends the record first and calls back last. Without complete, the property stays where it is and
// the callback is dropped.
void TweenHandle::Kill(bool complete) {
  TW_TWEEN_RECORD;
  if (!r) return;
  r->alive = false;
  pool->free.push_back(index_);
  if (!complete) return;
  if (r->target && !Dead(r->targetToken)) {
    // A tween killed during its delay has no start value yet, and a yoyo that ends where it began
    // needs one.
    if (!r->started) r->from = Current(*r);
    // The end of the last loop: a yoyo with an even count ends where it began.
    int last = r->loops < 0 ? 0 : r->loops - 1;
    // With two yoyo loops the last is loop 1, which runs back, so Sample at 1 writes from. An
    // endless tween is treated as being in loop 0 and ends at to.
    r->loop = last;
    Sample(*r, 1);
  }
  // Moved out before the call, since the callback may add a tween that takes over this freed slot
  // or moves the records.
  auto fn = std::move(r->onComplete);
  if (fn) fn();
}

#undef TW_TWEEN_RECORD

// ------------------------------------------------------------------ runner

TweenRunner::TweenRunner() : pool_(std::make_shared<TweenHandle::Pool>()) {}
TweenRunner::~TweenRunner() = default;

// A delayed call is a tween with no target: its duration is the wait and its completion is fn.
// With no usable time it fires on the runner's next pass over it, not inside this call.
TweenHandle TweenRunner::AddCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
  if (!fn) return {};
  Record rec;
  rec.kind = TweenKind::Call;
  rec.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  rec.ease = Ease::Linear;
  rec.ignoreTimeScale = ignoreTimeScale;
  rec.onComplete = std::move(fn);
  return Add(std::move(rec));
}

// The start value is not read here but when the delay ends, so moves chained by delay continue
// from where the object then is. For scales, world has no effect.
TweenHandle TweenRunner::AddTransform(TweenKind kind, Transform& transform, Vec3 to, float duration,
                                      bool world) {
  Record rec;
  rec.kind = kind;
  rec.target = &transform;
  rec.targetToken = transform.gameObject().LifeTokenPtr();
  rec.to = to;
  rec.world = world;
  rec.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  return Add(std::move(rec));
}

TweenHandle TweenRunner::Handle(std::uint32_t index) const {
  TweenHandle h;
  h.pool_ = pool_;
  h.index_ = index;
  h.generation_ = pool_->records[index].generation;
  return h;
}

TweenHandle TweenRunner::Add(TweenRecord&& rec) {
  auto& pool = *pool_;
  std::uint32_t index;
  if (!pool.free.empty()) {
    index = pool.free.back();
    pool.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(pool.records.size());
    pool.records.emplace_back();
  }
  // Taken from the old record before it is overwritten. The first use of a slot gets generation 1.
  std::uint32_t generation = pool.records[index].generation + 1;
  pool.records[index] = std::move(rec);
  pool.records[index].generation = generation;
  pool.records[index].alive = true;
  return Handle(index);
}

// For each live record: drop it if its object is gone, spend the delay, capture the start, then
// advance and sample.
void TweenRunner::Update(float gameDt, float realDt) {
  auto pool = pool_;  // keeps the records alive through callbacks
  // Index loop over the size at the start: tweens made by callbacks wait for
  // the next update, and records may move when new ones are added.
  const size_t n = pool->records.size();
  for (size_t i = 0; i < n; ++i) {
    Record* r = &pool->records[i];
    if (!r->alive) continue;
    // Frees the slot before the callback runs, so within it the tween already reads inactive and
    // its own handle does nothing.
    auto finish = [&](bool runCompletion) {
      r->alive = false;
      pool->free.push_back(static_cast<std::uint32_t>(i));
      if (!runCompletion) return;
      auto fn = std::move(r->onComplete);
      if (fn) fn();  // may add tweens: `r` is not used after this
    };
    // Checked before anything touches target, which may dangle by now. Such a tween ends without
    // its completion call.
    if ((r->kind != TweenKind::Call && Dead(r->targetToken)) || (r->hasLink && Dead(r->linkToken))) {
      finish(false);
      continue;
    }
    float dt = r->ignoreTimeScale ? realDt : gameDt;
    // Negative and NaN steps count as zero, so they cannot spoil elapsed.
    if (!(dt > 0)) dt = 0;
    if (r->delay > 0) {
      r->delay -= dt;
      if (r->delay > 0) continue;
      // The part of the step beyond the delay goes into the run, so timing does not depend on
      // where frames fall.
      dt = -r->delay;
      r->delay = 0;
    }
    if (!r->started) {
      r->started = true;
      if (r->target) r->from = Current(*r);
    }
    // With no duration all loops pass at once. This also keeps the divisions below from dividing
    // by zero.
    if (r->duration <= 0) {
      r->loop = r->loops < 0 ? 0 : r->loops - 1;
      Sample(*r, 1);
      finish(true);
      continue;
    }
    r->elapsed += dt;
    if (r->elapsed >= r->duration) {
      // One long step can finish several loops. With duration 0.5, elapsed 1.2 and four loops,
      // whole is 2: the tween goes on in loop 2 with 0.2 left and samples at 0.4. With only two
      // loops it would end here.
      float whole = std::floor(r->elapsed / r->duration);
      if (r->loops >= 0 && r->loop + whole >= r->loops) {
        r->loop = r->loops - 1;
        Sample(*r, 1);
        finish(true);
        continue;
      }
      r->loop += static_cast<int>(whole);
      // Keep the count small on endless loops; only its parity matters.
      if (r->loops < 0) r->loop %= 2;
      r->elapsed -= whole * r->duration;
    }
    Sample(*r, r->elapsed / r->duration);
  }
}

// A tween belongs to the object through its transform or through SetLink, so a linked delayed call
// is ended too. It is counted once even when both apply.
int TweenRunner::Kill(GameObject& target, TweenKind kind, bool complete) {
  int count = 0;
  const size_t n = pool_->records.size();
  for (size_t i = 0; i < n; ++i) {
    // Fetched anew on each pass, because a completion callback may have moved the records.
    Record& r = pool_->records[i];
    if (!r.alive) continue;
    bool mine = (r.target && &r.target->gameObject() == &target) || (r.hasLink && r.link == &target);
    if (!mine || (kind != TweenKind::Any && r.kind != kind)) continue;
    Handle(static_cast<std::uint32_t>(i)).Kill(complete);
    ++count;
  }
  return count;
}

// Counts by scanning all slots, including tweens still in their delay.
int TweenRunner::ActiveCount() const {
  int n = 0;
  for (auto& r : pool_->records) n += r.alive ? 1 : 0;
  return n;
}

// ------------------------------------------------------------------ facade

TweenHandle Tweens::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
  TweenRunner* r = CurrentRunner();
  return r ? r->AddCall(seconds, std::move(fn), ignoreTimeScale) : TweenHandle{};
}

TweenHandle Tweens::LocalMove(Transform& transform, Vec3 to, float duration) {
  TweenRunner* r = CurrentRunner();
  return r ? r->AddTransform(TweenKind::Move, transform, to, duration, false) : TweenHandle{};
}

TweenHandle Tweens::Move(Transform& transform, Vec3 to, float duration) {
  TweenRunner* r = CurrentRunner();
  return r ? r->AddTransform(TweenKind::Move, transform, to, duration, true) : TweenHandle{};
}

TweenHandle Tweens::LocalScale(Transform& transform, Vec3 to, float duration) {
  TweenRunner* r = CurrentRunner();
  return r ? r->AddTransform(TweenKind::Scale, transform, to, duration, false) : TweenHandle{};
}

// Looks the system up directly rather than through CurrentRunner: with no UI system there is
// nothing to end, so it returns 0 without the warning.
int Tweens::Kill(GameObject& target, TweenKind kind, bool complete) {
  World* w = World::Current();
  UISystem* ui = w ? w->GetSystem<UISystem>() : nullptr;
  return ui ? ui->Tweens().Kill(target, kind, complete) : 0;
}

int Tweens::ActiveCount() {
  World* w = World::Current();
  UISystem* ui = w ? w->GetSystem<UISystem>() : nullptr;
  return ui ? ui->Tweens().ActiveCount() : 0;
}

}  // namespace engine::ui
