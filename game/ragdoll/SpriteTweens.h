#pragma once
// Colour and alpha tweens for world sprites (the UI tweens act on widgets
// only): the hit flash of a body part and the fade of its bone picture.
// Same timing and play rules as every UITweener.
#include "engine/core/FieldTableFwd.h"
#include "engine/ui/UITweener.h"

class SpriteTweenColor : public engine::ui::UITweener {
 public:
  engine::Color from = engine::Color::White(), to = engine::Color::White();
  static void Describe(engine::FieldTable<SpriteTweenColor>& t);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};

// Tweens the alpha of the object's sprite, keeping its colour.
class SpriteTweenAlpha : public engine::ui::UITweener {
 public:
  float from = 1, to = 1;
  static void Describe(engine::FieldTable<SpriteTweenAlpha>& t);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;

 protected:
  void OnSample(float value, bool finished) override;
};
