#pragma once
// Plugs the platform layer into an application: the window and renderer (or
// the headless software renderer), input, the screenshot on exit.
//
// Frame hooks it sets on the app:
//   beforeFrame: platform events -> Input, quit, window size, full screen
//                (F11), pause/resume of the application
//   afterFrame:  present, frame pacing
//                (vsync, else a 60 fps limiter; never sleeps headless)
//   onExit:      --screenshot FILE
#include "engine/core/App.h"

namespace engine {

class Renderer;

// Adds the platform systems to the app's world and sets its frame hooks.
// Returns false (with an error line) when no renderer could be made at all.
bool InstallPlatform(App& app);

// The renderer InstallPlatform made for the running app, or null.
Renderer* PlatformRenderer();

}  // namespace engine
