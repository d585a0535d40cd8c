#include "engine/render/Platform.h"

namespace engine {

// Until the rendering layer lands the app runs without a window.
bool InstallPlatform(App&) { return true; }

}  // namespace engine
