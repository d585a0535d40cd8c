#pragma once
// Pointer, touches and keys, sampled once per frame. Platform events (or
// injected ones, in tests) are queued and applied at the start of the frame,
// in the Input system's PreFrame; during the rest of the frame the state is
// stable.
//
// Positions are frame pixels (origin top-left, y down, as the Renderer).
// The mouse acts as one finger (touch id kMouseId) while a button is held;
// real touches keep their own ids. The pointer is the touch (or mouse) that
// went down while no other was down, until it lifts; a hovering mouse moves
// the pointer position without pressing.
//
// "Pressed"/"Released" are true for the one frame in which the change
// happened (both can be true when a tap starts and ends in one frame);
// "Held" is the state at the end of the queued events.
//
// The interface toolkit claims presses: it calls ConsumePointer() from its
// own PreFrame (systems added after Input run after it), and world handlers
// skip presses for which PointerConsumed() is true. The claim lasts from the
// press until its release.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

// Key codes (values equal SDL keycodes: letters and digits are their
// lower-case characters).
// clang-format off
enum class Key : std::int32_t {
  Unknown = 0,
  Backspace = '\b', Tab = '\t', Return = '\r', Escape = 27, Space = ' ',
  Num0 = '0', Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  F1 = 0x4000003A, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Right = 0x4000004F, Left, Down, Up,
  LeftCtrl = 0x400000E0, LeftShift, LeftAlt,
  RightCtrl = 0x400000E4, RightShift, RightAlt,
  Back = 0x4000010E,  // the phone's back button
};
// clang-format on

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  std::int64_t id = 0;
  Vec2 position;  // frame pixels
  Vec2 delta;     // movement this frame
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public System {
 public:
  static constexpr std::int64_t kMouseId = -1;

  Input();
  ~Input() override;
  // The input of the running world (the last Input made that is still alive), or null.
  static Input* Current();

  // --- pointer -------------------------------------------------------------
  bool PointerPressed() const { return pressed_; }
  bool PointerHeld() const { return held_; }
  bool PointerReleased() const { return released_; }
  // Last known pointer position (kept after release), frame pixels.
  Vec2 PointerPosition() const { return position_; }
  // A pointer has been pressed or has moved over the frame at least once.
  bool PointerSeen() const { return pointerSeen_; }
  // The same position in interface canvas units (see SetCanvasMapping).
  Vec2 PointerCanvasPosition() const { return ToCanvas(position_); }
  // Real seconds the current (or last) press has been held.
  float PointerHoldTime() const { return holdTime_; }

  // --- touches (the mouse counts as one while a button is held) ----------
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[index]; }
  const std::vector<Touch>& Touches() const { return touches_; }

  // --- keys ----------------------------------------------------------------
  bool KeyPressed(Key key) const;  // went down this frame
  bool KeyHeld(Key key) const;
  bool KeyReleased(Key key) const;  // went up this frame

  // --- interface claims -----------------------------------------------------
  // This press belongs to the interface; the world must ignore it until release.
  void ConsumePointer() { consumed_ = true; }
  bool PointerConsumed() const { return consumed_; }
  // Set every frame by the interface: the pointer is over one of its elements.
  void SetPointerOverUI(bool over) { overUI_ = over; }
  bool PointerOverUI() const { return overUI_; }

  // --- canvas mapping --------------------------------------------------------
  // The interface canvas sets how frame pixels map to canvas units. Until it
  // does, canvas = frame pixels.
  void SetCanvasMapping(std::function<Vec2(Vec2 framePixels)> toCanvas) { toCanvas_ = std::move(toCanvas); }
  Vec2 ToCanvas(Vec2 framePixels) const { return toCanvas_ ? toCanvas_(framePixels) : framePixels; }

  // --- event feed (platform layer and tests) -------------------------------
  // Queued now, applied at the next PreFrame in order.
  void InjectPointerDown(Vec2 position, std::int64_t id = kMouseId);
  void InjectPointerMove(Vec2 position, std::int64_t id = kMouseId);
  void InjectPointerUp(Vec2 position, std::int64_t id = kMouseId);
  void InjectKeyDown(Key key);
  void InjectKeyUp(Key key);
  // A whole tap (down and up) in the next frame.
  void InjectTap(Vec2 position) {
    InjectPointerDown(position);
    InjectPointerUp(position);
  }
  // Forgets held keys and touches (focus lost: no release would arrive).
  void ReleaseAll();

  void PreFrame(World& world) override;

 private:
  enum class EventKind { Down, Move, Up, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    std::int64_t id;
    Vec2 position;
    Key key;
  };
  void Apply(const Event& e);
  Touch* FindTouch(std::int64_t id);

  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  std::vector<Key> heldKeys_, pressedKeys_, releasedKeys_;
  std::int64_t pointerId_ = 0;  // id of the touch that drives the pointer
  bool pointerActive_ = false;
  Vec2 position_;
  double now_ = 0, holdStart_ = 0;  // real seconds of the world clock
  float holdTime_ = 0;
  bool pressed_ = false, held_ = false, released_ = false;
  bool consumed_ = false, overUI_ = false, pointerSeen_ = false;
  std::function<Vec2(Vec2)> toCanvas_;
  Input* previous_ = nullptr;
};

}  // namespace engine
