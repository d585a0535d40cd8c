#pragma once
// Consent on this machine: a dialog in the game window, drawn with the
// interface toolkit from the template "UI/ConsentDialog" (a LocalConsentDialog
// on its root), that asks whether ads may be personalised: accept or decline.
// The answer is kept in consent.json in the data folder,
//   {"answer": "granted", "time": "2026-11-01T10:00:00Z"}
// and read back at the next launch; a damaged file reads as no answer, with a
// warning. A file that cannot be written keeps the answer for this launch
// only (warning), and the form still counts as answered.
//
// The info update always succeeds. Loading the form fails when there is no
// running world or the template cannot be built; showing it fails when it
// was not loaded. Answers come at the next frame. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Ref.h"
#include "engine/services/Consent.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class UIButton;
class UILabel;
}  // namespace engine::ui

namespace engine::services {

// Looks a text up by key in the player's language; empty when there is none.
using TextLookup = std::function<std::string(std::string_view key)>;

// The dialog's root: its two buttons and the labels the game translates.
class LocalConsentDialog : public Component {
 public:
  Ref<ui::UIButton> acceptButton, declineButton;
  Ref<ui::UILabel> titleLabel, bodyLabel, noteLabel, acceptLabel, declineLabel;
  static void Describe(FieldTable<LocalConsentDialog>& t);

  // The language keys of the labels above, in that order.
  static constexpr std::string_view kTextKeys[] = {"ConsentTitle", "ConsentBody", "ConsentNote",
                                                   "ConsentAccept", "ConsentDecline"};
  // Each label whose key `lookup` knows takes that text; the others keep the
  // template's (English) text.
  void SetTexts(const TextLookup& lookup);

  // Set by the service; each runs at most once between them.
  std::function<void(bool accepted)> onAnswer;
  void Wire();
  bool Answered() const { return answered_; }

 private:
  void Answer(bool accepted);
  bool wired_ = false, answered_ = false;
};

class LocalConsent final : public ConsentService {
 public:
  static constexpr const char* kFileName = "consent.json";
  static constexpr const char* kDialogPanel = "UI/ConsentDialog";
  static constexpr int kCanvasSortOrder = 950;

  LocalConsent(std::shared_ptr<MainThreadQueue> queue, std::string path);
  ~LocalConsent() override;

  void RequestInfoUpdate(bool underAgeOfConsent, ConsentDone done) override;
  void LoadForm(ConsentDone done) override;
  void ShowForm(ConsentDone dismissed) override;
  ConsentAnswer Answer() const override { return answer_; }

  // Where the dialog's texts come from (the game's language tables); without
  // one the template's texts show.
  void SetTextLookup(TextLookup lookup) { lookup_ = std::move(lookup); }

  // The dialog on screen, or null (tests).
  LocalConsentDialog* Dialog() const;

 private:
  void Reply(ConsentDone done, std::optional<ConsentError> error);
  void Answered(bool accepted);

  std::shared_ptr<MainThreadQueue> queue_;
  std::string path_;
  ConsentAnswer answer_ = ConsentAnswer::Unknown;
  bool formLoaded_ = false;
  Ref<GameObject> root_;
  Ref<GameObject> dialog_;
  ConsentDone dismissed_;
  TextLookup lookup_;
};

}  // namespace engine::services
