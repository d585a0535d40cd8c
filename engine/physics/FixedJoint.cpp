/*
 * Registers the fixed joint under its content name, with only the common joint fields.
 */
#include "engine/physics/FixedJoint.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

void FixedJoint::Describe(FieldTable<FixedJoint>& t) { DescribeCommon(t); }

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::FixedJoint, "FixedJoint")
