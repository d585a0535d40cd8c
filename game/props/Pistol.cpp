#include "game/props/Pistol.h"

TW_REGISTER_COMPONENT(Pistol)
