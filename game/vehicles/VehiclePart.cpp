#include "game/vehicles/VehiclePart.h"

#include "engine/core/GameObject.h"
#include "game/vehicles/Vehicle.h"

void VehiclePart::Describe(engine::FieldTable<VehiclePart>& t) { t.Field("_IsBroken", &VehiclePart::IsBroken_); }

void VehiclePart::Start() {
  if (!_vehicle) _vehicle = gameObject().GetComponentInParent<Vehicle>();
  SetupLinks();
}

TW_REGISTER_COMPONENT(VehiclePart)
