#pragma once
// A button of a panel file: on a click it sends a named message to an object
// of the scene found by name when clicked ("MainMenuCTL", "GamePlayCTL"), so
// that a panel kept in its own file (content/UI) can call the controllers of
// the scene it is placed in. While pressed the button shrinks a little.
//
// Needs a UIButton on the same object. Content fields: "target" (a name or
// path of a live object), "method" (a message the target's components
// answer), "pressScale" (scale while pressed; 1 turns the squeeze off).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

class MenuButton : public engine::Component {
 public:
  std::string target;
  std::string method;
  float pressScale = 0.94f;

  static void Describe(engine::FieldTable<MenuButton>& t);

  // Sends the message now (what a click does). False when the target is not
  // found or nothing answers (each logged).
  bool Send();

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void Press();
  void Release();
  bool pressed_ = false;
  engine::Vec3 restScale_{1, 1, 1};
};
