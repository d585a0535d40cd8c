// The content checker's check of the settings the helpers read: values of
// the wrong type would otherwise fall back to defaults with a warning only.
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/core/CheckContent.h"
#include "game/util/Halvek.h"

namespace Corvane {
namespace {

void CheckHalvekSettings() {
  using engine::settings::Kind;
  // The value itself is a secret: only the key and the type are named.
  Kind pass = engine::settings::KindOf(Halvek::kPassPhraseSetting);
  if (pass != Kind::String)
    engine::Log::Error(engine::Cat("Settings: \"", Halvek::kPassPhraseSetting, "\" ",
                                   pass == Kind::Missing ? "is missing" : "is not a string",
                                   "; the cipher files can't be read or written"));
  else if (engine::settings::GetString(Halvek::kPassPhraseSetting).empty())
    engine::Log::Error(engine::Cat("Settings: \"", Halvek::kPassPhraseSetting, "\" is empty"));

  Kind product = engine::settings::KindOf(Halvek::kProductNameSetting);
  if (product != Kind::Missing &&
      (product != Kind::String ||
       !engine::files::IsPlainFileName(engine::settings::GetString(Halvek::kProductNameSetting))))
    engine::Log::Error(engine::Cat("Settings: \"", Halvek::kProductNameSetting,
                                   "\" must be a plain folder name (a string without '/')"));
}

[[maybe_unused]] const bool kSettingsCheckAdded = [] {
  ContentChecks().push_back([](engine::World&) { CheckHalvekSettings(); });
  return true;
}();

}  // namespace
}  // namespace Corvane
