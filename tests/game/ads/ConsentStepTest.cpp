// The consent step (asked once per install, always ending in its callback,
// leading to the scene load where the network leaves it to consent) and the
// elements that move out of the banner's way.
#include <optional>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "game/ads/OnChangePosY_ByBanner.h"
#include "tests/game/ads/AdsFixture.h"

namespace ads_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using services::ConsentError;

class ConsentStep : public AdsTest {};

TEST_F(ConsentStep, EveryOutcomeEndsInOneCallbackAndOnlyAnErrorFreeDismissalIsRecorded) {
  struct Case {
    const char* name;
    std::optional<ConsentError> update, load, form;
    bool recorded;
    const char* errorLine;
  } cases[] = {
      {"answered", std::nullopt, std::nullopt, std::nullopt, true, nullptr},
      {"update failed", ConsentError{1, "offline"}, std::nullopt, std::nullopt, false,
       "Consent information update failed: offline"},
      {"form failed to load", std::nullopt, ConsentError{2, "no form"}, std::nullopt, false,
       "Consent form failed to load: no form"},
      {"form closed with an error", std::nullopt, std::nullopt, ConsentError{3, "broken"}, false,
       "Consent form closed with an error: broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs().DeleteKey(CMP::kConsentKey);
    consent = std::make_shared<services::ScriptedConsent>(Queue());
    consent->updateError = c.update;
    consent->loadError = c.load;
    consent->formError = c.form;
    Install();
    LogCapture log;
    Launch(true);
    int done = 0;
    cmp->onConsentDone = [&] { ++done; };
    Frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Prefs().HasKey(CMP::kConsentKey), c.recorded);
    if (c.recorded) {
      EXPECT_EQ(Prefs().GetInt(CMP::kConsentKey, 0), 1);
    }
    if (c.errorLine) {
      EXPECT_TRUE(log.Has(LogLevel::Error, c.errorLine));
    }
    EXPECT_EQ(consent->lastUnderAge, std::optional<bool>(false)) << "not under the age of consent";
    EXPECT_EQ(consent->loadCalls, c.update ? 0 : 1);
    EXPECT_EQ(consent->showCalls, c.update || c.load ? 0 : 1);
    Quit();
  }
  // The next launch after an answered form asks nothing.
  Prefs().SetInt(CMP::kConsentKey, 1);
  consent = std::make_shared<services::ScriptedConsent>(Queue());
  Install();
  Launch(true);
  int done = 0;
  cmp->onConsentDone = [&] { ++done; };
  Frame();
  EXPECT_EQ(done, 1) << "at once";
  EXPECT_EQ(consent->updateCalls, 0);
}

TEST_F(ConsentStep, InTheGdprRegionWithoutConsentTheSceneLoadWaitsForTheConsentStep) {
  ads->initInfo = {services::ConsentGeography::Gdpr, false, "gdpr"};
  consent->holdForm = true;  // the player takes their time
  LaunchReady(true);
  Frames(30);
  EXPECT_EQ(sceneLoads, 0) << "the network started, the form is still up";
  EXPECT_TRUE(max->IsInterstitialAvailable());
  ASSERT_TRUE(consent->Dismiss(services::ConsentAnswer::Denied));
  Frames(2);
  EXPECT_EQ(sceneLoads, 1) << "declining is an answer too: the game starts";
  EXPECT_TRUE(Prefs().HasKey(CMP::kConsentKey));

  // Elsewhere both ask; only one load starts.
  Quit();
  Prefs().DeleteKey(CMP::kConsentKey);
  ads = std::make_shared<services::ScriptedAds>(Queue());
  consent = std::make_shared<services::ScriptedConsent>(Queue());
  Install();
  sceneLoads = 0;
  LogCapture log;
  Launch(true);
  Frames(10);
  EXPECT_EQ(sceneLoads, 1);
  EXPECT_TRUE(cmp->Done());
  EXPECT_TRUE(log.Has(LogLevel::Info, "The game scene has already been asked for"));
}

TEST_F(ConsentStep, AnAnswerGivenAfterTheStepWentAwayIsStillRecorded) {
  consent->holdForm = true;
  Launch(true);
  Frames(5);
  World().Destroy(&cmp->gameObject());
  Frame();
  ASSERT_TRUE(consent->Dismiss(services::ConsentAnswer::Granted));
  Frames(2);
  EXPECT_EQ(Prefs().GetInt(CMP::kConsentKey, 0), 1);
}

// ---------------------------------------------------------------- banner offset

class BannerOffset : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    ui_ = World().AddSystem(std::make_unique<engine::ui::UISystem>());
    ui_->SetScreenSize({1280, 720});  // the banner is 150 canvas units whatever the screen
    Launch();
    canvasObject_ = World().CreateObject("Canvas");
    canvasObject_->AddComponent<engine::ui::Canvas>();
    Frame();
  }
  // An element under the canvas, at the top, with the mover disabled until
  // the test enables it.
  OnChangePosY_ByBanner* Element(bool anchored) {
    engine::GameObject* o = World().CreateObject("Top", canvasObject_);
    auto* rect = o->AddComponent<engine::ui::UIRect>();
    rect->anchored = anchored;
    rect->anchorMin = rect->anchorMax = {0.5f, 1};
    o->SetActive(false);
    auto* mover = o->AddComponent<OnChangePosY_ByBanner>();
    if (anchored) mover->targetAnchor = rect;
    mover->isMoveDown = true;
    mover->offsetY = 60;
    return mover;
  }
  engine::ui::UISystem* ui_ = nullptr;
  engine::GameObject* canvasObject_ = nullptr;
};

TEST_F(BannerOffset, ElementsMoveByTheBannerAndTakeItsPositionWhenEnabled) {
  const float s = OnChangePosY_ByBanner::kRootScale;
  OnChangePosY_ByBanner* anchored = Element(true);
  OnChangePosY_ByBanner* free = Element(false);
  Frame();

  // The banner comes while both are disabled: enabling takes the shown place at once.
  ASSERT_TRUE(FramesUntil([&] { return max->isBannerAdsReady; }));
  bridge->ShowBanner();
  ASSERT_TRUE(bridge->IsShowingBanner());
  anchored->gameObject().SetActive(true);
  free->gameObject().SetActive(true);
  auto* rect = anchored->targetAnchor.Get();
  EXPECT_NEAR(rect->offset.y, -(150 + s * 60) / s, 1e-3) << "h + s * offsetY pixels, down";
  Frames(3);  // the free one tweens there in 0.02 s
  EXPECT_NEAR(free->transform().LocalPosition().y, -(60 + 150) / s, 1e-3);

  // Hidden: back to the base offset, or minY when that is larger.
  bridge->HideBanner();
  Frames(3);
  EXPECT_NEAR(rect->offset.y, -60, 1e-3);
  EXPECT_NEAR(free->transform().LocalPosition().y, -60 / s, 1e-3);
  anchored->minY = 100;  // more than s * offsetY = 60 pixels
  free->minY = 100;
  anchored->OnChange(false, -1);
  free->OnChange(false, -1);
  Frames(3);
  EXPECT_NEAR(rect->offset.y, -100 / s, 1e-3) << "the anchor offset is minY";
  EXPECT_NEAR(free->transform().LocalPosition().y, -100 / s, 1e-3);

  // Disabled elements no longer follow the banner.
  anchored->gameObject().SetActive(false);
  bridge->ShowBanner();
  Frames(2);
  EXPECT_NEAR(rect->offset.y, -100 / s, 1e-3);
}

}  // namespace
}  // namespace ads_test
