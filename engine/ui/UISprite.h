#pragma once
// A picture on the interface: a texture from content ("sprite", a content
// path as the world's sprites use), an inline vector drawing ("shape"), or a
// flat rect of its colour when it has neither. It can show only part of
// itself (a fill: a bar that grows left to right or bottom to top, or a pie
// that sweeps clockwise from the top) and can be nine-sliced, keeping the
// corners of the picture unscaled while the middle stretches.
#include <array>
#include <string>

#include "engine/core/Resources.h"
#include "engine/render/TextureSource.h"
#include "engine/ui/UIEnumCodec.h"
#include "engine/ui/UIWidget.h"

namespace engine {
class Renderer;
class Texture;
}  // namespace engine

namespace engine::ui {

enum class FillType { None, Horizontal, Vertical, Radial };

}  // namespace engine::ui

TW_UI_ENUM_CODEC(engine::ui::FillType, "None", "Horizontal", "Vertical", "Radial")

namespace engine::ui {

class UISprite : public UIWidget {
 public:
  FillType fillType = FillType::None;
  float fillAmount = 1;     // 0..1 of the picture shown
  bool fillInvert = false;  // from the right / the top / counter-clockwise
  // Nine-slice borders in texels: left, bottom, right, top; all zero draws
  // the picture stretched. Ignored while filling.
  std::array<float, 4> border{0, 0, 0, 0};

  static void Describe(FieldTable<UISprite>& t);

  std::string Sprite() const { return source_.Sprite(); }
  void SetSprite(std::string path) { source_.SetSprite(std::move(path)); }
  Json Shape() const { return source_.Shape(); }
  void SetShape(Json drawing) { source_.SetShape(std::move(drawing)); }
  float FillAmount() const { return fillAmount; }
  void SetFillAmount(float amount) { fillAmount = math::Clamp01(amount); }

  // The picture (loaded on first use from the current renderer); null when
  // there is none or no renderer.
  const Texture* GetTexture();
  // Sets the size to the picture's size in texels (one texel per canvas unit
  // at the design resolution). No picture: unchanged.
  void MakePixelPerfect();

  void Draw(UIDrawContext& ctx) override;

 private:
  TextureSource source_;
};

}  // namespace engine::ui
