/*
 * Fills the label on the same object from the current language table. Enabling the object, setting
 * a key or an extra string, and a language switch all lead to ChangeLanguage, which joins the two
 * strings and records the language it used. OnEnable compares that record with the current
 * language, so a label that was inactive during a switch catches up when it is next shown.
 */
#include "game/localization/UITextLanguageUpdate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UILabel.h"
#include "game/localization/GameLanguage.h"

void UITextLanguageUpdate::Describe(engine::FieldTable<UITextLanguageUpdate>& t) {
  t.Field("textID", &UITextLanguageUpdate::textID)
      .Field("_Them", &UITextLanguageUpdate::Them_)
      .Field("Truoc", &UITextLanguageUpdate::Truoc);
}

void UITextLanguageUpdate::OnEnable() {
  label_ = gameObject().GetComponent<engine::ui::UILabel>();
  const std::string current = GameLanguage::CurrentLanguage();
  // A new component's languageID is empty, so its first enable normally differs and fills the
  // label.
  if (languageID != current) {
    ChangeLanguage();
    languageID = current;
  }
}

void UITextLanguageUpdate::ChangeLanguage() {
  if (!label_) label_ = gameObject().GetComponent<engine::ui::UILabel>();
  if (!label_) return;
  const std::string text = GameLanguage::getText(textID);
  label_->SetText(Truoc ? Them_ + text : text + Them_);
  languageID = GameLanguage::CurrentLanguage();
}

void UITextLanguageUpdate::SetStringThem(std::string stringthem, bool truoc) {
  Them_ = std::move(stringthem);
  Truoc = truoc;
  ChangeLanguage();
}

void UITextLanguageUpdate::SetTextID(std::string key) {
  textID = std::move(key);
  ChangeLanguage();
}

void UITextLanguageUpdate::RefreshAll(engine::World& world) {
  for (UITextLanguageUpdate* label : world.FindObjectsOfType<UITextLanguageUpdate>(false))
    if (label->IsActiveAndEnabled()) label->ChangeLanguage();
}

TW_REGISTER_COMPONENT(UITextLanguageUpdate)
