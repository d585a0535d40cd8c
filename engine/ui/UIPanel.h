#pragma once
// A group of elements: its alpha fades everything below it (like any
// element's), and with `clipping` nothing below it shows outside its clip
// region. The region is `clipSize` around `clipCenter + clipOffset` in the
// panel's own frame; moving the offset slides the window over still content
// (a progress bar revealed by a moving window), and moving the panel while
// moving the offset the other way scrolls content under a still window (a
// scroll view). Taps outside the region do not reach what it hides.
#include "engine/ui/UIRect.h"

namespace engine::ui {

class UIPanel : public UIRect {
 public:
  UIPanel() { AddKindBits(kKindPanel); }
  bool clipping = false;
  Vec2 clipCenter;
  Vec2 clipSize{300, 300};
  Vec2 clipOffset;

  template <typename Table>
  static void Describe(Table& t) {
    DescribeRect(t);
    t.Field("clipping", &UIPanel::clipping)
        .Field("clipCenter", &UIPanel::clipCenter)
        .Field("clipSize", &UIPanel::clipSize)
        .Field("clipOffset", &UIPanel::clipOffset);
  }

  // The visible window in the panel's frame.
  Rect ClipRegion() const { return Rect::FromCenter(clipCenter + clipOffset, clipSize); }
  // A clipping panel's rect (for anchors) is its window without the offset.
  Rect LocalRect() const override {
    return clipping ? Rect::FromCenter(clipCenter, clipSize) : UIRect::LocalRect();
  }
  Rect HitRect() const override { return clipping ? ClipRegion() : UIRect::LocalRect(); }
};

}  // namespace engine::ui
