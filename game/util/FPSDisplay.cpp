#include "game/util/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Overlay.h"

TW_REGISTER_COMPONENT(FPSDisplay)

FPSDisplay::Layout FPSDisplay::LayoutFor(int screenWidth, int screenHeight) {
  Layout layout;
  layout.rect = {0.f, static_cast<float>(screenHeight - kBottomOffset), static_cast<float>(screenWidth),
                 static_cast<float>(screenHeight * 2 / 100)};
  layout.fontSize = screenHeight * 4 / 100;
  return layout;
}

std::string FPSDisplay::FormatText(float deltaTime) {
  // printf rounds exact halves to even; the overlay rounds them away from
  // zero, so round first and let printf print the digits.
  const double ms = std::round(static_cast<double>(deltaTime) * 1000.0 * 10.0) / 10.0;
  const double fps = std::round(1.0 / static_cast<double>(deltaTime));  // inf at 0, no integer cast
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", ms, fps);
  return text;
}

void FPSDisplay::Update() { deltaTime = Smooth(deltaTime, world().time().UnscaledDeltaTime()); }

void FPSDisplay::OnGUI() {
  // The overlay draws into the current frame, so its size is the screen.
  const engine::Renderer* renderer = engine::Renderer::Current();
  if (!renderer) return;
  const Layout layout = LayoutFor(renderer->Width(), renderer->Height());
  engine::ui::OverlayStyle style;
  style.fontSize = layout.fontSize;
  style.color = {1, 0, 0, 1};
  style.alignment = engine::ui::OverlayAlign::UpperLeft;
  engine::ui::Overlay::Label(layout.rect, FormatText(deltaTime), style);
}
