/*
 * Asks the player for ad consent with a dialog built in the world and keeps the answer in a JSON
 * file. LoadForm must succeed before ShowForm, which builds the dialog and stores the caller's
 * callback. A button press then runs from the dialog's Answer to Answered, which saves the result,
 * removes the dialog and replies. Replies go through the main-thread queue.
 */
#include "engine/services/LocalConsent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

namespace engine::services {

void LocalConsentDialog::Describe(FieldTable<LocalConsentDialog>& t) {
  t.Field("acceptButton", &LocalConsentDialog::acceptButton)
      .Field("declineButton", &LocalConsentDialog::declineButton)
      .Field("titleLabel", &LocalConsentDialog::titleLabel)
      .Field("bodyLabel", &LocalConsentDialog::bodyLabel)
      .Field("noteLabel", &LocalConsentDialog::noteLabel)
      .Field("acceptLabel", &LocalConsentDialog::acceptLabel)
      .Field("declineLabel", &LocalConsentDialog::declineLabel);
}

void LocalConsentDialog::SetTexts(const TextLookup& lookup) {
  if (!lookup) return;
  // Paired by index with kTextKeys, so the two lists must keep the same order.
  Ref<ui::UILabel>* labels[] = {&titleLabel, &bodyLabel, &noteLabel, &acceptLabel, &declineLabel};
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    ui::UILabel* label = labels[i]->Get();
    if (!label) continue;
    // An empty result keeps the text the label already has.
    std::string text = lookup(kTextKeys[i]);
    if (!text.empty()) label->SetText(std::move(text));
  }
}

// Connects once; a second connection would run the handler twice for each press.
void LocalConsentDialog::Wire() {
  if (wired_) return;
  wired_ = true;
  if (ui::UIButton* b = acceptButton.Get()) b->onClick.Connect([this] { Answer(true); });
  if (ui::UIButton* b = declineButton.Get()) b->onClick.Connect([this] { Answer(false); });
}

// Only the first answer counts, so pressing both buttons cannot report two. The flag is set before
// the callback, which may destroy this dialog.
void LocalConsentDialog::Answer(bool accepted) {
  if (answered_) return;
  answered_ = true;
  if (onAnswer) onAnswer(accepted);
}

LocalConsent::LocalConsent(std::shared_ptr<MainThreadQueue> queue, std::string path)
    : queue_(std::move(queue)), path_(std::move(path)) {
  auto text = resources::ReadFile(path_);
  if (!text) return;  // never asked on this install
  // With exceptions off, broken text parses to a discarded value that is not an object, so it ends
  // in the warning below like an unknown answer.
  Json doc = Json::parse(*text, nullptr, false);
  std::string answer = doc.is_object() && doc.contains("answer") && doc["answer"].is_string()
                           ? doc["answer"].get<std::string>()
                           : std::string();
  if (answer == "granted")
    answer_ = ConsentAnswer::Granted;
  else if (answer == "denied")
    answer_ = ConsentAnswer::Denied;
  else
    Log::Warning(Cat("Consent: ", path_, " is damaged; the player counts as not asked"));
}

// The dialog's callback captures this object, so it is emptied before the object goes away.
LocalConsent::~LocalConsent() {
  if (GameObject* d = dialog_.Get())
    if (auto* view = d->GetComponent<LocalConsentDialog>()) view->onAnswer = {};
  if (GameObject* root = root_.Get()) root->world().Destroy(root);
}

// Posts instead of calling, so `done` does not run inside the method that was asked. The error is
// copied into the task and outlives the caller.
void LocalConsent::Reply(ConsentDone done, std::optional<ConsentError> error) {
  if (!done || !queue_) return;
  queue_->Post([done = std::move(done), error] { done(error); });
}

void LocalConsent::RequestInfoUpdate(bool /*underAgeOfConsent*/, ConsentDone done) {
  Reply(std::move(done), std::nullopt);
}

// Puts nothing on screen; it only checks that the template loads and remembers the result for
// ShowForm.
void LocalConsent::LoadForm(ConsentDone done) {
  World* world = World::Current();
  formLoaded_ = world && templates::Load(*world, kDialogPanel) != nullptr;
  Reply(std::move(done), formLoaded_ ? std::nullopt
                                     : std::optional<ConsentError>(ConsentError{
                                           1, Cat("the consent form ", kDialogPanel, " cannot be built")}));
}

void LocalConsent::ShowForm(ConsentDone dismissed) {
  World* world = World::Current();
  GameObject* tmpl = formLoaded_ && world ? templates::Load(*world, kDialogPanel) : nullptr;
  // A non-null template also proves that a world exists, which the code below relies on.
  if (!tmpl || dialog_) {
    Reply(std::move(dismissed), ConsentError{2, dialog_ ? "the consent form is already on screen"
                                                        : "the consent form was not loaded"});
    return;
  }
  if (!root_) {
    GameObject* root = world->CreateObject("LocalConsent");
    root->AddComponent<ui::Canvas>()->sortOrder = kCanvasSortOrder;
    world->DontDestroyOnLoad(root);
    root_ = root;
  }
  GameObject* d = world->Instantiate(*tmpl, root_.Get());
  auto* view = d ? d->GetComponent<LocalConsentDialog>() : nullptr;
  if (!view) {
    // Destroyed at once, because dialog_ does not refer to it yet and nothing else would remove
    // it.
    if (d) world->Destroy(d);
    Reply(std::move(dismissed), ConsentError{3, "the consent form has no LocalConsentDialog"});
    return;
  }
  dialog_ = d;
  // Held until the player answers; a successful show sends no reply of its own.
  dismissed_ = std::move(dismissed);
  view->onAnswer = [this](bool accepted) { Answered(accepted); };
  view->Wire();
  view->SetTexts(lookup_);
}

// The answer is set in memory first, so a failed write still leaves it valid for this launch.
void LocalConsent::Answered(bool accepted) {
  answer_ = accepted ? ConsentAnswer::Granted : ConsentAnswer::Denied;
  Json doc = {{"answer", ConsentAnswerName(answer_)}, {"time", FormatUtcIso8601(Wall().UtcNow())}};
  if (!resources::WriteFileAtomic(path_, doc.dump() + "\n"))
    Log::Warning(Cat("Consent: cannot keep the answer in ", path_, "; it lasts for this launch only"));
  Log::Info(Cat("Consent: the player ", accepted ? "accepted" : "declined", " personalised ads"));
  if (GameObject* d = dialog_.Get()) d->world().Destroy(d);
  // Cleared so that the next ShowForm is not refused as already on screen.
  dialog_ = nullptr;
  // The exchange empties the member, so the stored callback is used for one reply only.
  Reply(std::exchange(dismissed_, nullptr), std::nullopt);
}

LocalConsentDialog* LocalConsent::Dialog() const {
  GameObject* d = dialog_.Get();
  return d ? d->GetComponent<LocalConsentDialog>() : nullptr;
}

}  // namespace engine::services

TW_REGISTER_COMPONENT_AS(engine::services::LocalConsentDialog, "LocalConsentDialog")
