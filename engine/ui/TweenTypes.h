#pragma once
// The concrete tweens: position (local, or world with `worldSpace`), scale,
// alpha (of the first UI element on the object: a panel or widget), colour
// (of the first widget) and rotation (Euler angles, lerped per axis so a turn
// from 0 to 360 spins once).
#include "engine/ui/UITweener.h"

namespace engine::ui {

class TweenPosition : public UITweener {
 public:
  Vec3 from, to;
  bool worldSpace = false;
  static void Describe(FieldTable<TweenPosition>& t);
  // Adds (or reuses) a position tween on `object` that goes from where the
  // object is to `to`, and plays it from the start.
  static TweenPosition* Begin(GameObject& object, float duration, Vec3 to, bool worldSpace = false);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};

class TweenScale : public UITweener {
 public:
  Vec3 from{1, 1, 1}, to{1, 1, 1};
  static void Describe(FieldTable<TweenScale>& t);
  static TweenScale* Begin(GameObject& object, float duration, Vec3 to);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};

class TweenAlpha : public UITweener {
 public:
  float from = 1, to = 1;
  static void Describe(FieldTable<TweenAlpha>& t);
  static TweenAlpha* Begin(GameObject& object, float duration, float to);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  float Value() const;

 protected:
  void OnSample(float value, bool finished) override;
};

class TweenColor : public UITweener {
 public:
  Color from = Color::White(), to = Color::White();
  static void Describe(FieldTable<TweenColor>& t);
  static TweenColor* Begin(GameObject& object, float duration, Color to);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};

class TweenRotation : public UITweener {
 public:
  Vec3 from, to;  // Euler angles, degrees
  static void Describe(FieldTable<TweenRotation>& t);
  static TweenRotation* Begin(GameObject& object, float duration, Vec3 to);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};

}  // namespace engine::ui
