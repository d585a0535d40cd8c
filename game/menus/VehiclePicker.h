#pragma once
// STAND-IN for the vehicle shop: fills its panel with one button per vehicle
// of the vehicle catalog (every vehicle free, no coins, no locks); a tap
// chooses that vehicle for the run, as the shop's choose button will. The
// shop with prices, unlocks and previews replaces it.
//
// Scene fields (content keys): none. Lives on the vehicle panel; the
// buttons are made when the panel first opens. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class VehiclePicker : public engine::Component {
 public:
  void Start() override;
  int ButtonCount() const { return buttons_; }

 private:
  int buttons_ = 0;
};
