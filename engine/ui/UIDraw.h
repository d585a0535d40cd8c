#pragma once
// Drawing helpers for widgets: a rect of the widget's frame filled with a
// texture (or a flat colour) through the item's transform, and the pie of a
// radial fill.
#include <optional>

#include "engine/render/Renderer.h"
#include "engine/ui/UITree.h"

namespace engine::ui {

// Draws `local` (widget frame) with the texels `src` of `texture` (the whole
// texture when empty), or with a flat colour when texture is null. Turns and
// mirrors of the transform are kept; shear is not (rects stay rectangles).
void DrawQuad(UIDrawContext& ctx, const Texture* texture, const Rect& local, std::optional<RectF> src,
              Color color);

// Draws the part of `local` swept by a hand that starts at the top centre and
// turns clockwise (counter-clockwise with `counterClockwise`) by
// fillAmount x 360 degrees.
void DrawRadial(UIDrawContext& ctx, const Texture* texture, const Rect& local, float fillAmount,
                bool counterClockwise, Color color);

Color32 ToColor32(Color c);

}  // namespace engine::ui
