#pragma once
// A label that shows the text of a language key, optionally joined with an
// extra string in front of it or after it ("+ " before a number, say).
//
// The label (a UILabel on the same object) is filled when the object becomes
// active and its remembered language differs from the current one, and by
// ChangeLanguage() (the language button refills every active one).
//
// Content fields: "textID" (the key), "_Them" (the extra string, "" by
// default), "Truoc" (true: the extra string goes before the text).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine::ui {
class UILabel;
}

class UITextLanguageUpdate : public engine::Component {
 public:
  std::string textID;
  std::string Them_;
  bool Truoc = false;
  std::string languageID;  // the language the label was last filled in

  static void Describe(engine::FieldTable<UITextLanguageUpdate>& t);

  // Refills the label from the current table (nothing without a label).
  void ChangeLanguage();
  // Sets the extra string and its side, then refills.
  void SetStringThem(std::string stringthem, bool truoc);
  // Shows another key, then refills.
  void SetTextID(std::string key);
  // Refills every active label of the world.
  static void RefreshAll(engine::World& world);

 protected:
  void OnEnable() override;

 private:
  engine::ui::UILabel* label_ = nullptr;
};
