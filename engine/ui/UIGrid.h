#pragma once
// Lays out its children in cells: rows of `maxPerLine` cells (0: one row)
// for a horizontal grid, columns for a vertical one, in sibling order,
// skipping inactive children. Cell positions are local positions; the first
// cell sits at the grid's origin for the default top-left pivot.
//
// A grid lays out once each time it is enabled (at its next frame) and then
// switches itself off, so enabling it again lays it out again; Reposition()
// lays out at once. With `animateSmoothly` the children glide to their cells
// (over `animationTime` real seconds) instead of jumping.
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Signal.h"
#include "engine/ui/UIEnumCodec.h"

TW_UI_ENUM_CODEC(engine::ui::GridArrangement, "Horizontal", "Vertical")

namespace engine::ui {

class UIGrid : public Component {
 public:
  GridArrangement arrangement = GridArrangement::Horizontal;
  Vec2 cellSize{200, 200};  // canvas units
  int maxPerLine = 0;
  Vec2 pivot{0, 1};  // which point of the block of cells sits at the origin
  bool hideInactive = true;
  bool animateSmoothly = false;
  float animationTime = 0.25f;

  Signal<> onReposition;

  static void Describe(FieldTable<UIGrid>& t);

  // Lays the children out now.
  void Reposition();
  // The children the grid places, in order.
  std::vector<Transform*> Children() const;

 protected:
  void OnEnable() override { pending_ = true; }
  void Update() override;

 private:
  bool pending_ = false;
};

}  // namespace engine::ui
