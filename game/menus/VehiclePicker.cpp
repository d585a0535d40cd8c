/*
 * Lays out one button per named vehicle in the shop catalog, in centred rows of five, when the
 * component starts. Each button is described as JSON, built under this object and wired to put its
 * vehicle into the current run.
 */
#include "game/menus/VehiclePicker.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/UIButton.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"

namespace {

constexpr int kColumns = 5;
// Cells are 10 units larger than the 160x65 buttons on both axes, which leaves the gaps.
constexpr float kCellWidth = 170, kCellHeight = 75, kTop = 130;
// Names longer than this get a smaller font so they stay inside the button.
constexpr std::size_t kLongName = 11;

engine::Json ButtonNode(const std::string& label, float x, float y) {
  return {{"name", "Vehicle " + label},
          {"position", {x, y, 0}},
          {"components",
           {{{"type", "UISprite"},
             {"shape",
              {{"kind", "rectangle"}, {"size", {1.6, 0.65}}, {"fill", "#546e7a"}, {"cornerRadius", 0.1}}},
             {"size", {160, 65}},
             {"color", "#ffffff"}},
            {{"type", "UIButton"}}}},
          {"children",
           {{{"name", "Label"},
             {"components",
              {{{"type", "UILabel"},
                {"text", label},
                {"fontSize", label.size() > kLongName ? 18 : 21},
                {"color", "#ffffff"},
                {"outlineWidth", 2},
                {"outlineColor", "#1b1b1b"}}}}}}}};
}

}  // namespace

void VehiclePicker::Start() {
  Func* func = Func::_instance;
  if (!func) {
    engine::Log::Warning("VehiclePicker: no progress store; no vehicles to choose");
    return;
  }
  // IDs are read upwards from 0 until a lookup returns null, so a gap in the IDs ends the list.
  for (int id = 0; const engine::Json* record = func->NodeVehicleShop(id); ++id) {
    const std::string name = record->value("NameVehicle", std::string());
    // A nameless record is skipped but its ID still counts, so its cell stays empty.
    if (name.empty()) continue;
    // Column 2 is the centre: ID 0 lands at (-340, 130), and ID 7, in column 2 of the second row,
    // at (0, 55). The row uses integer division before the cast.
    const float x = (static_cast<float>(id % kColumns) - (kColumns - 1) / 2.f) * kCellWidth;
    const float y = kTop - static_cast<float>(id / kColumns) * kCellHeight;
    engine::GameObject* button =
        engine::templates::Build(world(), ButtonNode(name, x, y), &gameObject(), "VehiclePicker");
    auto* ui = button ? button->GetComponent<engine::ui::UIButton>() : nullptr;
    if (!ui) continue;
    // ID and name are copied into the handler, and the run controller is looked up at the tap;
    // without one the tap does nothing.
    ui->onClick.Connect([id, name] {
      if (GamePlayCTL* gp = GamePlayCTL::_instance) gp->SetPoseWhenSelectNewVehicle(id, name, false, true);
    });
    ++buttons_;
  }
}

TW_REGISTER_COMPONENT(VehiclePicker)
