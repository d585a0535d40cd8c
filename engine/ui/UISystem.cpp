/*
 * Runs the interface through the frame's phases: PreFrame routes the pointer, Update steps tweens,
 * LateUpdate places anchored elements, and Render draws the elements and then the overlay text.
 * Hit tests and drawing both use a flat item list that CollectAll rebuilds from the root canvases
 * in sort order. One press is tracked at a time: Route opens it and may turn it into a drag, and
 * EndPress closes it. Handlers can destroy objects at any step, so the press holds references that
 * are looked up again before use.
 */
#include "engine/ui/UISystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextRasterizer.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITweener.h"

namespace engine::ui {

namespace {

UISystem* CurrentSystem() {
  World* w = World::Current();
  return w ? w->GetSystem<UISystem>() : nullptr;
}

// Handlers on an object that are live. `forTaps` also asks them whether they
// want taps now (down and click); releases reach every live handler.
template <typename Fn>
void ForHandlers(GameObject* object, bool forTaps, Fn&& fn) {
  if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) return;
  // Collect first: a handler may add or remove components.
  std::vector<std::pair<Ref<Component>, UIPointerHandler*>> hs;
  for (auto& c : object->Components())
    if (auto* h = dynamic_cast<UIPointerHandler*>(c.get())) hs.push_back({Ref<Component>(c.get()), h});
  for (auto& [ref, h] : hs) {
    // An earlier handler in this loop may have destroyed or disabled this component, so the raw
    // handler pointer is used after the reference proves it is still there.
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (forTaps && !h->WantsPointer()) continue;
    fn(*h);
  }
}

// The nearest object at or above `object` with a live handler that takes drags.
GameObject* FindDragObject(GameObject* object) {
  for (GameObject* o = object; o; o = o->Parent()) {
    // An inactive or destroyed object ends the search instead of being stepped over.
    if (o->IsDestroyed() || !o->ActiveInHierarchy()) return nullptr;
    for (auto& c : o->Components()) {
      auto* h = dynamic_cast<UIPointerHandler*>(c.get());
      if (h && c->IsActiveAndEnabled() && h->TakesDrag()) return o;
    }
  }
  return nullptr;
}

bool IsAtOrBelow(const GameObject* object, const GameObject* ancestor) {
  for (const GameObject* o = object; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ set-up

UISystem::UISystem() = default;

UISystem::~UISystem() {
  // The mapping captures `this`, so it must not outlive the system. The stored input is touched
  // only while it is still the current one.
  if (mappedInput_ && Input::Current() == mappedInput_) mappedInput_->SetCanvasMapping(nullptr);
  // Overlay textures belong to the renderer they came from; when it is gone
  // they went with it.
  if (overlayRenderer_ != Renderer::Current())
    for (auto& [key, entry] : overlayCache_) (void)entry.texture.release();
}

Vec2 UISystem::ScreenSize() const {
  // Both override sides must be positive to count; with neither an override nor a renderer, a
  // fixed size keeps layout working.
  if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
  if (Renderer* r = Renderer::Current()) return r->Size();
  return {1920, 1080};
}

void UISystem::AddCanvas(Canvas& canvas) {
  // A canvas listed twice would be collected, and so drawn, twice.
  for (auto& c : canvases_)
    if (c.Get() == &canvas) return;
  canvases_.push_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c.Get() == &canvas; });
}

std::vector<Canvas*> UISystem::Canvases(World& world) {
  if (!adopted_) AdoptExisting(world);
  std::vector<Canvas*> all;
  // Dead references go first because the loop below uses each one without a null check.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  for (auto& ref : canvases_) {
    Canvas* c = ref.Get();
    if (!c->IsActiveAndEnabled()) continue;
    GameObject* p = c->gameObject().Parent();
    if (p && p->GetComponentInParent<Canvas>()) continue;  // nested: drawn as part of its parent
    all.push_back(c);
  }
  // Canvases with equal order keep the order they were added in. The first of the result becomes
  // the primary canvas in PreFrame.
  std::stable_sort(all.begin(), all.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return all;
}

void UISystem::CollectAll(World& world, std::vector<UIItem>& out) {
  out.clear();
  const Vec2 screen = ScreenSize();
  for (Canvas* c : Canvases(world)) {
    c->SetScreenSize(screen);
    CollectItems(*c, out);
  }
}

UIRect* UISystem::ElementAt(World& world, Vec2 pixels) {
  // A local list leaves `items_`, which Route and Render fill for themselves, untouched.
  std::vector<UIItem> items;
  CollectAll(world, items);
  const UIItem* hit = HitTest(items, pixels);
  return hit ? hit->rect : nullptr;
}

// ------------------------------------------------------------------ tweens

void UISystem::AddTween(UITweener& tween) {
  if (tween.registered_) return;
  tween.registered_ = true;
  // The slot records the tween's index, so removal needs no search.
  tween.slot_ = static_cast<int>(tweens_.size());
  tweens_.push_back(&tween);
}

void UISystem::RemoveTween(UITweener& tween) {
  if (!tween.registered_) return;
  // The entry is cleared and not erased: a tween may be removed from a callback while Update walks
  // this list by index, and erasing would shift the others. Update closes the holes afterwards.
  if (tween.slot_ >= 0 && tween.slot_ < static_cast<int>(tweens_.size()) && tweens_[tween.slot_] == &tween)
    tweens_[tween.slot_] = nullptr;
  tween.registered_ = false;
  tween.slot_ = -1;
}

void UISystem::AdoptExisting(World& world) {
  // Canvases and tweens enabled before this system joined the world.
  adopted_ = true;
  // AddTween and AddCanvas ignore what they already hold, so anything that registered itself
  // earlier is not doubled.
  for (UITweener* t : world.FindObjectsOfType<UITweener>())
    if (t->IsActiveAndEnabled()) AddTween(*t);
  for (Canvas* c : world.FindObjectsOfType<Canvas>())
    if (c->IsActiveAndEnabled()) AddCanvas(*c);
}

void UISystem::Update(World& world) {
  if (!adopted_) AdoptExisting(world);
  const Time& time = world.time();
  const float gameDt = time.DeltaTime(), realDt = time.UnscaledDeltaTime();
  const std::int64_t frame = time.FrameCount();
  // Index loop: tweens started by callbacks join the end and run this frame.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    UITweener* t = tweens_[i];
    if (t && !t->IsDestroyed()) t->Step(gameDt, realDt, frame);
  }
  // Compact the holes left by tweens that stopped.
  size_t k = 0;
  // Survivors slide down and get new slots: [A, null, C] becomes [A, C] with C's slot going from 2
  // to 1. A stale slot would make RemoveTween miss its entry.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    UITweener* t = tweens_[i];
    if (!t) continue;
    t->slot_ = static_cast<int>(k);
    tweens_[k++] = t;
  }
  tweens_.resize(k);
  runner_.Update(gameDt, realDt);
}

// ------------------------------------------------------------------ layout

void UISystem::Layout(Canvas& canvas) {
  // Parents are visited before children because a child's anchors read the size its parent was
  // just given. The lambda takes itself as `self` in order to recurse.
  auto visit = [&](GameObject& object, const UIRect* parentRect, auto& self) -> void {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    const UIRect* first = nullptr;
    for (size_t i = 0; i < object.Components().size(); ++i) {
      auto* r = AsRect(object.Components()[i].get());
      if (!r || !r->Enabled() || r->IsDestroyed()) continue;
      if (r->KindBits() & kKindLabel) static_cast<UILabel*>(r)->Refresh();
      if (r->anchored && parentRect && r != &canvas) {
        Rect pr = parentRect->LocalRect();
        if (r->layoutDirty_ || !(pr == r->lastParentRect_)) {
          // The meaning of the input size depends on the axis: a stretched one passes `sizeDelta`,
          // a point-anchored one its own size. In a parent 400 wide, anchors 0 to 1 with a delta
          // of -20 give 380.
          Vec2 sizeIn{r->anchorMin.x != r->anchorMax.x ? r->sizeDelta.x : r->size.x,
                      r->anchorMin.y != r->anchorMax.y ? r->sizeDelta.y : r->size.y};
          AnchorResult a = ApplyAnchors(pr, r->anchorMin, r->anchorMax, r->pivot, sizeIn, r->offset);
          // Stretched axes take the span; point-anchored ones keep their size.
          if (r->anchorMin.x != r->anchorMax.x) r->size.x = a.size.x;
          if (r->anchorMin.y != r->anchorMax.y) r->size.y = a.size.y;
          Vec3 p = object.transform().LocalPosition();
          object.transform().SetLocalPosition({a.position.x, a.position.y, p.z});
          r->lastParentRect_ = pr;
          r->layoutDirty_ = false;
        }
      } else {
        r->layoutDirty_ = false;
      }
      // The first live element on an object is the rect its children anchor to. An object without
      // one passes null, so anchored children directly below it keep their position.
      if (!first) first = r;
    }
    for (size_t i = 0; i < object.Children().size(); ++i) self(*object.Children()[i], first, self);
  };
  visit(canvas.gameObject(), nullptr, visit);
}

void UISystem::LateUpdate(World& world) {
  const Vec2 screen = ScreenSize();
  for (Canvas* c : Canvases(world)) {
    // The screen size goes in before layout so that a resize reaches anchored elements in the same
    // frame.
    c->SetScreenSize(screen);
    Layout(*c);
  }
}

// ------------------------------------------------------------------ pointer

void UISystem::PreFrame(World& world) {
  Input* input = world.GetSystem<Input>();
  if (!input) return;
  auto canvases = Canvases(world);
  primary_ = canvases.empty() ? nullptr : canvases.front();
  // Installed once per input object. The lambda reads `primary_` when called, so it follows a
  // change of primary canvas without being set again.
  if (mappedInput_ != input) {
    mappedInput_ = input;
    input->SetCanvasMapping([this](Vec2 pixels) {
      Canvas* c = primary_.Get();
      return c ? c->ScreenToCanvas(pixels) : pixels;
    });
  }
  Route(world, *input);
}

void UISystem::Route(World& world, Input& input) {
  const Vec2 pos = input.PointerPosition();
  const bool pressed = input.PointerPressed(), released = input.PointerReleased(), held = input.PointerHeld();
  // Before any pointer has shown up there is nothing to hit (headless runs
  // never have one): the interface is not walked for it.
  if (!input.PointerSeen() && !pressed && !released && !held && !press_.active) {
    input.SetPointerOverUI(false);
    return;
  }
  // Collected afresh, so the hit test sees elements as they stand now and not as last drawn.
  CollectAll(world, items_);
  const UIItem* hit = HitTest(items_, pos);
  input.SetPointerOverUI(hit != nullptr);

  Canvas* canvas = primary_.Get();
  const float scale = canvas ? canvas->Fit().scale : 1.f;
  auto toCanvas = [&](Vec2 p) { return canvas ? canvas->ScreenToCanvas(p) : p; };

  if (pressed) {
    if (press_.active) EndPress(world, press_.last, false);  // a press whose release never came
    if (hit) {
      input.ConsumePointer();
      press_ = {};
      press_.active = true;
      press_.target = &hit->rect->gameObject();
      press_.start = press_.last = pos;
      PointerEvent e{pos, toCanvas(pos), {}, false};
      // A handler may destroy the target here, hence the fresh lookups of `press_.target` below.
      ForHandlers(press_.target.Get(), true, [&](UIPointerHandler& h) { h.OnPointerDown(e); });
      // A list under the pressed row hears the press too (a finger stops a glide).
      GameObject* d = FindDragObject(press_.target.Get());
      // The pressed object has already had this event; without the check, a list pressed directly
      // would hear it twice.
      if (d && d != press_.target.Get())
        ForHandlers(d, false, [&](UIPointerHandler& h) {
          if (h.TakesDrag()) h.OnPointerDown(e);
        });
    }
  }
  if (!press_.active) return;

  // Movement counts on the release frame too, so a flick that moves and lifts within one frame can
  // still become a drag.
  if ((held || released) && !(pos == press_.last)) {
    // Distance is measured from the start of the press, so slow drift adds up. Dividing by the
    // scale keeps the threshold in canvas units: 10 units at scale 2 need more than 20 pixels.
    if (!press_.dragging && (pos - press_.start).Length() / scale > dragThreshold) {
      if (GameObject* d = FindDragObject(press_.target.Get())) {
        press_.dragging = true;
        press_.dragObject = d;
        // When an ancestor takes the drag, the pressed object gets its cancelled release now, and
        // the flag stops EndPress from sending it another one or a click. An object that drags
        // itself gets its release at the end.
        if (d != press_.target.Get() && !press_.canceled) {
          press_.canceled = true;
          PointerEvent up{pos, toCanvas(pos), {}, true};
          ForHandlers(press_.target.Get(), false, [&](UIPointerHandler& h) { h.OnPointerUp(up); });
        }
        // The delta spans the whole way from the press, including the part spent below the
        // threshold: pressed at 100 and recognised at 112, it is 12.
        PointerEvent s{pos, toCanvas(pos), toCanvas(pos) - toCanvas(press_.start), false};
        ForHandlers(d, false, [&](UIPointerHandler& h) {
          if (h.TakesDrag()) h.OnDragStart(s);
        });
        // The content catches up with the finger at once.
        ForHandlers(d, false, [&](UIPointerHandler& h) {
          if (h.TakesDrag()) h.OnDrag(s);
        });
        press_.last = pos;
      }
    } else if (press_.dragging) {
      PointerEvent m{pos, toCanvas(pos), toCanvas(pos) - toCanvas(press_.last), false};
      ForHandlers(press_.dragObject.Get(), false, [&](UIPointerHandler& h) {
        if (h.TakesDrag()) h.OnDrag(m);
      });
      press_.last = pos;
    }
    // Kept current without a drag as well, since a press whose release is lost ends at this point.
    if (!press_.dragging) press_.last = pos;
  }
  if (released) EndPress(world, pos, true);
}

void UISystem::EndPress(World& world, Vec2 pixels, bool released) {
  // The state is copied and cleared before any handler runs, so code called from here finds no
  // press in progress.
  Press p = press_;
  press_ = {};
  Canvas* canvas = primary_.Get();
  Vec2 c = canvas ? canvas->ScreenToCanvas(pixels) : pixels;
  if (p.dragging) {
    PointerEvent e{pixels, c, {}, false};
    ForHandlers(p.dragObject.Get(), false, [&](UIPointerHandler& h) {
      if (h.TakesDrag()) h.OnDragEnd(e);
    });
  }
  if (p.canceled) return;
  GameObject* target = p.target.Get();
  // The release is marked cancelled when it was never seen or when the press had become a drag.
  PointerEvent up{pixels, c, {}, !released || p.dragging};
  ForHandlers(target, false, [&](UIPointerHandler& h) { h.OnPointerUp(up); });
  if (!released || p.dragging || !target) return;
  // A click needs the release over the pressed element (or something inside it).
  std::vector<UIItem> items;
  // The handlers above may have moved or destroyed elements, so the click is tested against a new
  // list.
  CollectAll(world, items);
  const UIItem* hit = HitTest(items, pixels);
  // Hitting a child counts: a label inside a button still clicks the button.
  if (!hit || !IsAtOrBelow(&hit->rect->gameObject(), target)) return;
  ForHandlers(p.target.Get(), true, [&](UIPointerHandler& h) { h.OnPointerClick(up); });
}

// ------------------------------------------------------------------ drawing

void UISystem::Render(World& world, float) {
  Renderer* renderer = Renderer::Current();
  auto* rs = world.GetSystem<RenderSystem>();
  if (!renderer || (rs && rs->Suspended())) {
    // Text queued earlier is dropped, or it would appear once drawing resumes.
    overlay_.clear();
    return;
  }
  CollectAll(world, items_);
  int drawn = 0;
  bool clipPushed = false;
  Rect pushed;
  for (const UIItem& item : items_) {
    if (item.alpha <= 0 || item.rect->IsDestroyed()) continue;
    if (item.clipped) {
      if (item.clip.Empty()) continue;
      // Neighbouring items with an equal clip share one push. The old clip is popped before a new
      // one goes on, so this loop has at most one on the stack and the pop after it balances the
      // last.
      if (!clipPushed || !(pushed == item.clip)) {
        if (clipPushed) renderer->PopClip();
        renderer->PushClip({item.clip.x, item.clip.y, item.clip.w, item.clip.h});
        clipPushed = true;
        pushed = item.clip;
      }
    } else if (clipPushed) {
      renderer->PopClip();
      clipPushed = false;
    }
    // The nearest canvas gives the scale, so elements under a nested canvas use that canvas's fit.
    Canvas* canvas = item.rect->GetCanvas();
    UIDrawContext ctx{*renderer, item, canvas ? canvas->Fit().scale : 1.f};
    item.rect->Draw(ctx);
    ++drawn;
  }
  if (clipPushed) renderer->PopClip();
  lastDrawn_ = drawn;

  // QueueOverlay accepts text during this dispatch alone. Drawing the queue afterwards puts it
  // over the elements.
  inOverlayPass_ = true;
  world.DispatchOnGUI();
  inOverlayPass_ = false;
  DrawOverlay(*renderer);
}

void UISystem::QueueOverlay(const RectF& rect, std::string_view text, const OverlayStyle& style) {
  if (!inOverlayPass_ || text.empty()) return;
  // The text is copied because the caller's view may not last until DrawOverlay.
  overlay_.push_back({rect, std::string(text), style});
}

void UISystem::DrawOverlay(Renderer& renderer) {
  if (overlayRenderer_ != &renderer) {
    // If the old renderer is no longer current, its textures went with it, and the handles are let
    // go without destroying them again. Otherwise the clear below frees them normally.
    if (overlayRenderer_ && overlayRenderer_ != Renderer::Current())
      for (auto& [key, entry] : overlayCache_) (void)entry.texture.release();
    overlayCache_.clear();
    overlayRenderer_ = &renderer;
  }
  ++overlayFrame_;
  for (auto& cmd : overlay_) {
    const OverlayStyle& st = cmd.style;
    TextStyle ts;
    ts.pixelSize = std::max(1, st.fontSize);
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128. Alpha stays at 255 here and is
    // applied as a tint when drawing, so fading text keeps using one texture.
    ts.color = {static_cast<std::uint8_t>(math::Clamp01(st.color.r) * 255.f + 0.5f),
                static_cast<std::uint8_t>(math::Clamp01(st.color.g) * 255.f + 0.5f),
                static_cast<std::uint8_t>(math::Clamp01(st.color.b) * 255.f + 0.5f), 255};
    // The alignment value is read as a grid of three columns: 5 gives column 2 and row 1,
    // right-aligned in the middle row.
    int column = static_cast<int>(st.alignment) % 3, row = static_cast<int>(st.alignment) / 3;
    ts.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    ts.wrapPixels = st.wordWrap ? std::max(1, static_cast<int>(cmd.rect.w)) : 0;
    // The key holds what changes the rendered pixels. The row is left out because it just moves
    // the finished texture.
    std::string key = cmd.text + '\x1f' + std::to_string(ts.pixelSize) + ',' + std::to_string(ts.color.r) +
                      ',' + std::to_string(ts.color.g) + ',' + std::to_string(ts.color.b) + ',' +
                      std::to_string(column) + ',' + std::to_string(ts.wrapPixels);
    OverlayTexture& entry = overlayCache_[key];
    // Text that failed to render leaves an empty entry, so it is tried again the next time it is
    // queued.
    if (!entry.texture) {
      if (SDL_Surface* s = TextRasterizer::Instance().Render(cmd.text, ts)) {
        entry.texture = renderer.CreateTexture(s);
        SDL_FreeSurface(s);
      }
    }
    entry.usedFrame = overlayFrame_;
    if (!entry.texture) continue;
    float w = static_cast<float>(entry.texture->Width()), h = static_cast<float>(entry.texture->Height());
    // Text wider than its rect spills over: centred text 120 wide in a rect of 100 starts 10 to
    // the left of it.
    float x = column == 0   ? cmd.rect.x
              : column == 1 ? cmd.rect.x + (cmd.rect.w - w) / 2
                            : cmd.rect.x + cmd.rect.w - w;
    float y = row == 0   ? cmd.rect.y
              : row == 1 ? cmd.rect.y + (cmd.rect.h - h) / 2
                         : cmd.rect.y + cmd.rect.h - h;
    DrawParams params;
    params.tint = {1, 1, 1, math::Clamp01(st.color.a)};
    renderer.DrawTexture(*entry.texture, {x, y, w, h}, params);
  }
  overlay_.clear();
  // Textures not used this frame are dropped.
  std::erase_if(overlayCache_, [&](const auto& kv) { return kv.second.usedFrame != overlayFrame_; });
}

void Overlay::Label(const RectF& rect, std::string_view text, const OverlayStyle& style) {
  // Without a current world or a UISystem in it, the call does nothing.
  if (UISystem* ui = CurrentSystem()) ui->QueueOverlay(rect, text, style);
}

}  // namespace engine::ui
