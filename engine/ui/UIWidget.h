#pragma once
// An element that draws something (a label or a sprite): a colour, and the
// tint that buttons lay over it while pressed.
#include "engine/ui/UIRect.h"

namespace engine::ui {

class UIWidget : public UIRect {
 public:
  Color color = Color::White();  // straight alpha; multiplied by the final alpha of the tree

  template <typename C>
  static void DescribeWidget(FieldTable<C>& t) {
    DescribeRect(t);
    t.Field("color", &UIWidget::color);
  }

  // A second colour multiplied over `color` (button states); white is none.
  void SetStateTint(Color tint) { stateTint_ = tint; }
  Color StateTint() const { return stateTint_; }
  // color x state tint, with the alpha of the tree above.
  Color DrawColor(float finalAlpha) const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
            color.a * stateTint_.a * finalAlpha};
  }

 private:
  Color stateTint_ = Color::White();
};

}  // namespace engine::ui
