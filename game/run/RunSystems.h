#pragma once
// The engine systems the game scene needs, added to an application's world in
// the order the frame wants them: the platform (window or headless renderer,
// input), the interface (after input, so it claims taps first), physics with
// the game's layer table, and audio (silent when headless).
#include "engine/core/App.h"

// False (with an error line) when no renderer could be made.
bool InstallGameSystems(engine::App& app);
