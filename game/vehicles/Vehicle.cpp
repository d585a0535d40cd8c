#include "game/vehicles/Vehicle.h"

void Vehicle::Describe(engine::FieldTable<Vehicle>& t) {
  t.Field("ID", &Vehicle::ID).Field("_IsUseHolderFoot", &Vehicle::IsUseHolderFoot_);
}

void Vehicle::AddForce(float amount) { amount_ = amount; }

TW_REGISTER_COMPONENT(Vehicle)
