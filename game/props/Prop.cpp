#include "game/props/Prop.h"

TW_REGISTER_COMPONENT(Prop)
