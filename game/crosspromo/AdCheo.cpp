/*
 * Keeps the static instance pointing at the display that started last.
 */
#include "game/crosspromo/AdCheo.h"

#include "engine/core/ComponentRegistry.h"

AdCheo* AdCheo::instance = nullptr;

void AdCheo::Start() { instance = this; }

void AdCheo::OnDestroy() {
  if (instance == this) instance = nullptr;
}

TW_REGISTER_COMPONENT(AdCheo)
