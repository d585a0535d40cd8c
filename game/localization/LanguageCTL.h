#pragma once
// The language button of the settings screen: each press switches to the
// next of the five languages (wrapping round), stores it, shows its name and
// refills every label.
//
// Content fields: "_TxtLanguage" (the label that shows the current language's
// name, in that language: the key "LanguageName").
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"
#include "game/localization/TextKeys.h"

namespace engine::ui {
class UILabel;
}

class LanguageCTL : public engine::Component {
 public:
  static constexpr std::string_view kNameKey = textkeys::kLanguageName;

  std::array<std::string, 5> systemLanguages{"English", "Spanish", "Russian", "German", "Indonesian"};
  engine::Ref<engine::ui::UILabel> TxtLanguage_;

  static void Describe(engine::FieldTable<LanguageCTL>& t);

  // The button: click sound, then the next language after the current one
  // (a name outside the list counts as the first, so it goes to the second).
  void ChangeLanguage();
  // Switches straight to `systemLanguage` (no click sound).
  void ChangeLanguage(const std::string& systemLanguage);
  // The language that follows `current` in the cycle.
  std::string NextLanguage(const std::string& current) const;

 protected:
  void Start() override;

 private:
  void ShowName();
};
