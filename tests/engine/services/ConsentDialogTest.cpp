// The consent dialog of this machine: the player's answer from its two
// buttons, kept across launches in consent.json, and what a damaged or
// unwritable file does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/services/LocalConsent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISystem.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;

// Takes LocalConsent through its whole sequence, from the update request over loading and showing
// the form to a tap on a button, inside a real world with a headless renderer. Callbacks are
// delivered through the world's main queue, so nothing is answered until a frame has run. Open
// performs the steps up to the visible dialog and Click turns a button's position into an injected
// tap. The tests then compare the callback's result, the answer in memory and what a second
// LocalConsent reads from the same file.
class ConsentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The content roots are shared by the whole process, so they are saved here and put back in
    // TearDown.
    saved_ = paths::ContentRoots();
    paths::SetContentRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
    dir_ = fs::temp_directory_path() / ("tw-consent-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RendererOptions o;
    o.width = 480;
    o.height = 270;
    o.headless = true;
    renderer_ = Renderer::Create(o);
    world_ = std::make_unique<World>();
    input_ = world_->AddSystem(std::make_unique<Input>());
    world_->AddSystem(std::make_unique<RenderSystem>(*renderer_));
    world_->AddSystem(std::make_unique<ui::UISystem>());
  }
  void TearDown() override {
    // The world goes first because its RenderSystem was given a reference to the renderer. input_
    // points into the world and is not valid after this.
    world_.reset();
    renderer_.reset();
    paths::SetContentRoots(saved_);
    fs::remove_all(dir_);
  }
  std::string File() const { return (dir_ / LocalConsent::kFileName).string(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(1.f / 60);
  }
  void Click(const Ref<ui::UIButton>& button) {
    // A failed ASSERT leaves only this helper; the calling test continues and fails on its own
    // checks.
    ASSERT_TRUE(button);
    auto* rect = button->gameObject().GetComponent<ui::UIRect>();
    // The centre of the button goes from its own space to the canvas and from there to the screen,
    // where taps are injected, so the test does not depend on the dialog's layout.
    input_->InjectTap(rect->GetCanvas()->CanvasToScreen(rect->ToCanvas().Apply(rect->LocalRect().Center())));
    Frames(2);
  }
  // Update, load, show; returns the dialog on screen.
  LocalConsentDialog* Open(LocalConsent& consent, std::optional<std::optional<ConsentError>>& dismissed) {
    // A success adds 1 and an error 100, so one number tells both results: 2 means both succeeded,
    // 101 that one failed.
    int steps = 0;
    consent.RequestInfoUpdate(false, [&](const auto& e) { steps += e ? 100 : 1; });
    consent.LoadForm([&](const auto& e) { steps += e ? 100 : 1; });
    EXPECT_EQ(steps, 0) << "answers come at a later frame";
    Frames(1);
    EXPECT_EQ(steps, 2);
    // `dismissed` is written whenever the form ends, which may be long after Open returns, so the
    // caller has to keep it alive.
    consent.ShowForm([&](const auto& e) { dismissed = e; });
    Frames(1);
    return consent.Dialog();
  }

  fs::path dir_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  Input* input_ = nullptr;
  std::vector<std::string> saved_;
};

TEST_F(ConsentDialogTest, TheAnswerOfEitherButtonIsKeptForTheNextLaunch) {
  for (bool accept : {true, false}) {
    // Removes the answer of the first round, which would otherwise be loaded and break the Unknown
    // check in the second.
    fs::remove(File());
    // The outer optional tells whether the callback has run, the inner one whether it carried an
    // error.
    std::optional<std::optional<ConsentError>> dismissed;
    {
      LocalConsent consent(world_->MainQueue(), File());
      EXPECT_EQ(consent.Answer(), ConsentAnswer::Unknown);
      LocalConsentDialog* dialog = Open(consent, dismissed);
      ASSERT_TRUE(dialog);
      EXPECT_FALSE(dismissed) << "the form waits for the player";
      Click(accept ? dialog->acceptButton : dialog->declineButton);
      ASSERT_TRUE(dismissed);
      EXPECT_FALSE(*dismissed) << "an answer is a dismissal without error";
      EXPECT_EQ(consent.Dialog(), nullptr);
      EXPECT_EQ(consent.Answer(), accept ? ConsentAnswer::Granted : ConsentAnswer::Denied);
    }
    // Built after the first object is gone, so the answer can only come from the file.
    LocalConsent next(world_->MainQueue(), File());
    EXPECT_EQ(next.Answer(), accept ? ConsentAnswer::Granted : ConsentAnswer::Denied);
  }
}

// The game's tables give the labels their texts; a key the lookup does not
// know keeps the template's text, and without a lookup every label does.
TEST_F(ConsentDialogTest, LabelsTakeTheTextsTheLookupKnows) {
  for (bool withLookup : {true, false}) {
    std::optional<std::optional<ConsentError>> dismissed;
    // The file is not removed between the two rounds, so the second one also shows that a stored
    // answer does not keep the form from opening.
    LocalConsent consent(world_->MainQueue(), File());
    if (withLookup)
      consent.SetTextLookup([](std::string_view key) -> std::string {
        if (key == "ConsentTitle") return "Deine Wahl";
        if (key == "ConsentAccept") return "Zustimmen";
        // An empty string stands for an unknown key, so the body and the decline button keep the
        // template's text in both rounds.
        return "";
      });
    LocalConsentDialog* dialog = Open(consent, dismissed);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->titleLabel && dialog->bodyLabel && dialog->noteLabel && dialog->acceptLabel &&
                dialog->declineLabel)
        << "the panel names all five labels";
    EXPECT_EQ(dialog->titleLabel->Text(), withLookup ? "Deine Wahl" : "Your choice about ads");
    EXPECT_EQ(dialog->acceptLabel->Text(), withLookup ? "Zustimmen" : "Accept");
    EXPECT_EQ(dialog->declineLabel->Text(), "Decline");
    EXPECT_FALSE(dialog->bodyLabel->Text().empty());
    Click(dialog->declineButton);
  }
}

TEST_F(ConsentDialogTest, ADamagedFileReadsAsNoAnswerAndAnUnwritableOneStillEndsTheForm) {
  // In order: an empty file, an answer of the wrong type, text that is not JSON, and a well-formed
  // answer with an unknown word.
  for (const char* damaged : {"", "{\"answer\": 1}", "not json", "{\"answer\": \"maybe\"}"}) {
    resources::WriteFileAtomic(File(), damaged);
    LogCapture log;
    LocalConsent consent(world_->MainQueue(), File());
    EXPECT_EQ(consent.Answer(), ConsentAnswer::Unknown) << damaged;
    EXPECT_TRUE(log.Has(LogLevel::Warning, "is damaged")) << damaged;
  }
  // A folder where the file should be: no write can replace it.
  fs::remove(File());
  // The inner folder keeps the outer one from being empty, so a plain remove cannot clear the path
  // either.
  fs::create_directories(fs::path(File()) / "in-the-way");
  LogCapture log;
  std::optional<std::optional<ConsentError>> dismissed;
  LocalConsent consent(world_->MainQueue(), File());
  LocalConsentDialog* dialog = Open(consent, dismissed);
  ASSERT_TRUE(dialog);
  Click(dialog->acceptButton);
  ASSERT_TRUE(dismissed);
  // The failed save is only logged: the player did answer, so the callback carries no error.
  EXPECT_FALSE(*dismissed);
  EXPECT_EQ(consent.Answer(), ConsentAnswer::Granted) << "kept for this launch";
  EXPECT_TRUE(log.Has(LogLevel::Warning, "lasts for this launch only"));
}

TEST_F(ConsentDialogTest, AFormThatCannotBeBuiltFailsInsteadOfHanging) {
  const fs::path empty = dir_ / "no-content";
  fs::create_directories(empty);
  // Changed only after SetUp has built the world, so it is the form that fails and not the
  // renderer.
  paths::SetContentRoots({empty.string()});
  LocalConsent consent(world_->MainQueue(), File());
  std::optional<std::optional<ConsentError>> loaded, shown;
  consent.LoadForm([&](const auto& e) { loaded = e; });
  // Called without waiting for the load to finish; both callbacks must still arrive within the
  // single frame below.
  consent.ShowForm([&](const auto& e) { shown = e; });
  Frames(1);
  ASSERT_TRUE(loaded && shown);
  // The outer optional was checked above, so this asks for the inner one: an error must be
  // present.
  EXPECT_TRUE(*loaded);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(consent.Answer(), ConsentAnswer::Unknown);
}

}  // namespace
}  // namespace engine::services
