/*
 * Ties a panel's closing to its first alpha tween through one flag and one listener. Close()
 * raises closing_ and reverses the tween, and the listener switches the object off once that run
 * finishes. OnEnable clears the flag, so the finish of an opening run leaves the panel up.
 */
#include "game/live/AutoTweenEnable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/TweenTypes.h"

void AutoTweenEnable::Describe(engine::FieldTable<AutoTweenEnable>& t) {
  t.Field("alphas", &AutoTweenEnable::alphas)
      .Field("scales", &AutoTweenEnable::scales)
      .Field("positions", &AutoTweenEnable::positions);
}

void AutoTweenEnable::OnEnable() {
  closing_ = false;
  Watch();
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    engine::ui::TweenAlpha* a = alphas[i].Get();
    if (!a) continue;
    if (i == 0)
      a->PlayForward();
    else
      a->PlayFromStart(true);
  }
  for (auto& s : scales)
    if (s) s->PlayFromStart(true);
  for (auto& p : positions)
    if (p) p->PlayFromStart(true);
}

// Keeps at most one listener, moving it when alphas[0] has changed since the last call. The lambda
// holds a Ref and looks it up at each finish.
void AutoTweenEnable::Watch() {
  engine::ui::TweenAlpha* first = alphas.empty() ? nullptr : alphas[0].Get();
  if (first == watched_.Get()) return;
  if (watched_ && connection_) watched_->onFinished.Disconnect(connection_);
  watched_ = first;
  connection_ = 0;
  if (!first) return;
  engine::Ref<AutoTweenEnable> self(this);
  connection_ = first->onFinished.Connect([self] {
    AutoTweenEnable* me = self.Get();
    if (!me || !me->closing_) return;
    const engine::ui::UITweener* tween = engine::ui::UITweener::Current();
    // A forward finish keeps closing_ set, so the reverse finish can still deactivate the panel.
    if (tween && tween->Forward()) return;
    me->closing_ = false;
    me->gameObject().SetActive(false);
  });
}

void AutoTweenEnable::Close() {
  if (!gameObject().ActiveInHierarchy()) return;
  Watch();
  engine::ui::TweenAlpha* first = watched_.Get();
  if (!first) {
    gameObject().SetActive(false);
    return;
  }
  closing_ = true;
  first->PlayReverse();
}

void AutoTweenEnable::OnDestroy() {
  if (watched_ && connection_) watched_->onFinished.Disconnect(connection_);
  watched_ = nullptr;
}

TW_REGISTER_COMPONENT(AutoTweenEnable)
