/*
 * Switches the game between main menu, map, run and pause by showing and hiding panels, replaying
 * their tweens and keeping the game state and time scale in step. Many button handlers ask for an
 * interstitial first and finish the switch in its callback, so a screen can stay half changed
 * until the ad closes. Those callbacks hold a reference to the controller and test it before use.
 * Other controllers reach it through _instance, which exists from Awake to OnDestroy. The sound
 * and slow switches live in the progress store, or directly in the preferences when there is none.
 */
#include "game/menus/MainMenuCTL.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/crosspromo/AdCheo.h"
#include "game/menus/EffectCoin.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"
#include "game/timeservice/MyTime.h"

MainMenuCTL* MainMenuCTL::_instance = nullptr;

namespace {

void SetShown(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

bool Shown(engine::GameObject* o) { return o && o->ActiveSelf(); }

void Toggle(engine::GameObject* o) {
  if (o) o->SetActive(!o->ActiveSelf());
}

// The flag is 1 for on and -1 for off, with 1 as the default when nothing is stored.
// ChangeSoundOnOff chooses between store and preferences by the same test, so a change to one must
// be made in both.
float SoundFlag() {
  return Func::_instance ? Func::_instance->Sound() : engine::Prefs().GetFloat("Sound", 1);
}

// Uses the same values and the same fallback as SoundFlag; ChangeSlowOnOff is its writer.
float SlowFlag() { return Func::_instance ? Func::_instance->Slow() : engine::Prefs().GetFloat("Slow", 1); }

void CloseCrossPromotionVideo() {
  if (AdCheo::instance) AdCheo::instance->CloseVideo();
}

}  // namespace

void MainMenuCTL::Describe(engine::FieldTable<MainMenuCTL>& t) {
  t.Field("_PnlMainMenu", &MainMenuCTL::PnlMainMenu_)
      .Field("_PnlAnimShowMainMenu", &MainMenuCTL::PnlAnimShowMainMenu_)
      .Field("_PnlSelectStage", &MainMenuCTL::PnlSelectStage_)
      .Field("_BGTron", &MainMenuCTL::BGTron_)
      .Field("_PnlGamePlay", &MainMenuCTL::PnlGamePlay_)
      .Field("_PnlUiGamePlay", &MainMenuCTL::PnlUiGamePlay_)
      .Field("_PnlPause", &MainMenuCTL::PnlPause_)
      .Field("_PnlSetting", &MainMenuCTL::PnlSetting_)
      .Field("_Pnlrate", &MainMenuCTL::Pnlrate_)
      .Field("_AnimMainMenu", &MainMenuCTL::AnimMainMenu_)
      .Field("_AnimLevelSelect", &MainMenuCTL::AnimLevelSelect_)
      .Field("_AnimGamePlay", &MainMenuCTL::AnimGamePlay_)
      .Field("_AnimGamePause", &MainMenuCTL::AnimGamePause_)
      .Field("_AnimSetting", &MainMenuCTL::AnimSetting_)
      .Field("_AnimRate", &MainMenuCTL::AnimRate_)
      .Field("_AllTweenEndGamePlay", &MainMenuCTL::AllTweenEndGamePlay_)
      .Field("_AllTweenVehicleShop", &MainMenuCTL::AllTweenVehicleShop_)
      .Field("_AllTweenStickShop", &MainMenuCTL::AllTweenStickShop_)
      .Field("_AllTweenPropShop", &MainMenuCTL::AllTweenPropShop_)
      .Field("sprSound", &MainMenuCTL::sprSound)
      .Field("_TxtSoundOn", &MainMenuCTL::TxtSoundOn_)
      .Field("_TxtSoundOff", &MainMenuCTL::TxtSoundOff_)
      .Field("_CircleMoveSound", &MainMenuCTL::CircleMoveSound_)
      .Field("sprSlow", &MainMenuCTL::sprSlow)
      .Field("_TxtSlowOn", &MainMenuCTL::TxtSlowOn_)
      .Field("_TxtSlowOff", &MainMenuCTL::TxtSlowOff_)
      .Field("_CircleMoveSlow", &MainMenuCTL::CircleMoveSlow_)
      .Field("_ColorSetOn", &MainMenuCTL::ColorSetOn_)
      .Field("_ColorSetOff", &MainMenuCTL::ColorSetOff_)
      .Field("_AudioClick", &MainMenuCTL::AudioClick_)
      .Field("_TxtRate", &MainMenuCTL::TxtRate_)
      .Field("_TxtLikeus", &MainMenuCTL::TxtLikeus_)
      .Field("alphaDisableButton", &MainMenuCTL::alphaDisableButton)
      .Field("_LabelListCoin", &MainMenuCTL::LabelListCoin_)
      .Field("_tranSpriteCoin", &MainMenuCTL::tranSpriteCoin_)
      .Field("_PrefabEffectCoin", &MainMenuCTL::PrefabEffectCoin_)
      .Field("_ParentSinhCoinEffect", &MainMenuCTL::ParentSinhCoinEffect_)
      .Field("_PnlCoin", &MainMenuCTL::PnlCoin_)
      .Field("_TxtNumCoin", &MainMenuCTL::TxtNumCoin_)
      .Field("_EffectTakeCoin", &MainMenuCTL::EffectTakeCoin);
}

void MainMenuCTL::Awake() { _instance = this; }

void MainMenuCTL::OnDestroy() {
  // Cleared only if it still points here. When a new controller awakes before the old one is
  // destroyed, the new one must stay registered.
  if (_instance == this) _instance = nullptr;
}

void MainMenuCTL::Start() {
  SetState(GAMESTATE::MENU);
  // A missing key and a stored 0 both become 1; any other value is kept.
  if (!engine::Prefs().HasKey("firstLogin") || engine::Prefs().GetInt("firstLogin", 0) == 0)
    engine::Prefs().SetInt("firstLogin", 1);
  MenuServices::Get().GameLoaded();
  // OpenPause stops time with a scale of 0, so the menu sets normal speed explicitly.
  SetTime(1);
  SetCoin(0, 0);
  StartShowInSetting();
  MenuServices::Get().ShowNative();
  StartTask(ReportDayPlayed(), "day-played");
}

engine::Task MainMenuCTL::ReportDayPlayed() {
  // Once the time service has settled this launch's day.
  co_await engine::Until([] { return MyTime::instance && MyTime::instance->isDoneStart; });
  // Runs after the wait because CheckingDayPlaying asks whether this is a new day, which is not
  // settled earlier.
  CheckingDayPlaying();
}

void MainMenuCTL::SetTime(float scale) { world().time().SetTimeScale(scale); }

// ---------------------------------------------------------------- shared routines

void MainMenuCTL::ClickButton() {
  // Anything but exactly 1 is silent, so a damaged flag also mutes the click.
  if (SoundFlag() != 1) return;
  if (engine::AudioSource* click = AudioClick_.Get()) click->Play();
}

// Common path for every interstitial: it records the request, then on closing hides the pause
// panel, restores normal time and clears IsAdShow before calling onClosed. That order lets the
// caller's step have the last word on panels, time and state.
void MainMenuCTL::InterAds(const std::string& placement, std::function<void()> onClosed) {
  ++interstitialRequests;
  lastPlacement = placement;
  IsAdShow = true;
  engine::Ref<MainMenuCTL> self(this);
  MenuServices::Get().ShowInterstitial(placement, [self, onClosed = std::move(onClosed)] {
    if (MainMenuCTL* menu = self.Get()) {
      SetShown(menu->PnlPause_.Get(), false);
      menu->SetTime(1);
      menu->IsAdShow = false;
    }
    // Runs even if the controller is gone, which is why the callers' own closures test their
    // reference again.
    if (onClosed) onClosed();
  });
}

void MainMenuCTL::RewardAds(const std::string& placement, std::function<void()> onRewarded,
                            std::function<void()> /*onClosed*/) {
  ++rewardedRequests;
  lastPlacement = placement;
  IsAdShow = true;
  engine::Ref<MainMenuCTL> self(this);
  // The same clean-up as in InterAds, done before the reward is granted, so the reward code
  // already runs at normal time with the pause panel hidden.
  MenuServices::Get().ShowRewarded(placement, [self, onRewarded = std::move(onRewarded)] {
    if (MainMenuCTL* menu = self.Get()) {
      SetShown(menu->PnlPause_.Get(), false);
      menu->SetTime(1);
      menu->IsAdShow = false;
    }
    if (onRewarded) onRewarded();
  });
}

// Restarts every tween on each listed object, skipping empty references. Position and scale tweens
// first put the object at their start value, so it does not show for a moment at its old end pose.
// Other kinds of tween are simply reset and played.
void MainMenuCTL::PlayTween(const ObjectList& objects) {
  for (const auto& ref : objects) {
    engine::GameObject* o = ref.Get();
    if (!o) continue;
    for (auto* tween : o->GetComponents<engine::ui::UITweener>()) {
      if (auto* p = dynamic_cast<engine::ui::TweenPosition*>(tween)) {
        // The start value is in local or world coordinates depending on the tween, so it has to be
        // written through the matching setter.
        if (!p->worldSpace)
          o->transform().SetLocalPosition(p->from);
        else
          o->transform().SetPosition(p->from);
      } else if (auto* s = dynamic_cast<engine::ui::TweenScale*>(tween)) {
        o->transform().SetLocalScale(s->from);
      }
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  }
}

void MainMenuCTL::PlayTweenShop(int shop) {
  // The numbers are 1 for vehicles, 2 for characters and 3 for props; any other value plays
  // nothing.
  switch (shop) {
    case 1:
      PlayTween(AllTweenVehicleShop_);
      break;
    case 2:
      PlayTween(AllTweenStickShop_);
      break;
    case 3:
      PlayTween(AllTweenPropShop_);
      break;
    default:
      break;
  }
}

void MainMenuCTL::PlayTweenEndGame() { PlayTween(AllTweenEndGamePlay_); }

void MainMenuCTL::SmoothProcess(engine::ui::UIPanel* panel, float process, int max) {
  if (!panel) return;
  StartTask(SmoothProcessTask(engine::Ref<engine::ui::UIPanel>(panel), process, max), "smooth-process");
}

// Fills a bar over one second of game time by sliding the panel's clip offset from -536 towards 0.
// With process 0.5 and max 536 the target is 268: halfway through, the offset is 134 - 536 = -402,
// and it ends at -268. Targets above 536 are cut to a full bar.
engine::Task MainMenuCTL::SmoothProcessTask(engine::Ref<engine::ui::UIPanel> panel, float process, int max) {
  constexpr float kWidth = 536;
  const float target = std::min(process * static_cast<float>(max), kWidth);
  const double start = world().time().GameTime();
  // There are two ways out. Normally a second of game time passes; if time is stopped by a pause,
  // the elapsed time stays put and the limit of 100 rounds ends the loop.
  for (int round = 0; round < 100; ++round) {
    const double elapsed = world().time().GameTime() - start;
    if (elapsed >= 1) break;
    co_await engine::RealSeconds(0.01);
    const float fraction = std::clamp(static_cast<float>(world().time().GameTime() - start), 0.f, 1.f);
    // Looked up again in each round because the panel may be destroyed during a wait.
    if (engine::ui::UIPanel* p = panel.Get()) p->clipOffset.x = std::trunc(target * fraction) - kWidth;
  }
  // Sets the exact end value, whichever way the loop ended; the steps inside are cut to whole
  // units and may stop short.
  if (engine::ui::UIPanel* p = panel.Get()) p->clipOffset.x = target - kWidth;
}

// ---------------------------------------------------------------- screens

void MainMenuCTL::RestartShowcase() {
  // The showcase behind the main menu belongs to the run controller; until
  // it exists the panel that holds it is only shown again.
  SetShown(PnlAnimShowMainMenu_.Get(), true);
}

void MainMenuCTL::LevelSelectShow() {
  // One handler serves both directions. A hidden stage panel means the player is going to the map,
  // which happens at once; a visible one means going home, which waits for an ad.
  if (!Shown(PnlSelectStage_.Get())) {
    Toggle(PnlMainMenu_.Get());
    SetState(GAMESTATE::MAP);
    SetShown(PnlSelectStage_.Get(), true);
    SetShown(PnlAnimShowMainMenu_.Get(), false);
    PlayTween(AnimLevelSelect_);
    SetTime(1);
    if (LevelCTL::_instance) LevelCTL::_instance->AnimShowBtnLevelMap();
    SetShown(BGTron_.Get(), true);
    CloseCrossPromotionVideo();
    MenuServices::Get().HideNative();
    ClickButton();
    return;
  }
  // The main menu panel flips straight away, while the stage panel is hidden only when the ad
  // closes. Because this is a flip and not a set, it relies on the panel having been switched by
  // the branch above.
  Toggle(PnlMainMenu_.Get());
  engine::Ref<MainMenuCTL> self(this);
  InterAds("backtohome", [self] {
    MainMenuCTL* menu = self.Get();
    if (!menu) return;
    SetShown(menu->PnlSelectStage_.Get(), false);
    menu->RestartShowcase();
    menu->PlayTween(menu->AnimMainMenu_);
    SetShown(menu->BGTron_.Get(), false);
    MenuServices::Get().ShowNative();
    // The state stays MAP until the ad has closed. A daily bonus waiting in LevelCTL watches for
    // MENU, so it opens only after the switch is complete.
    menu->SetState(GAMESTATE::MENU);
  });
  ClickButton();
}

void MainMenuCTL::ShowGamePlay() {
  // The state and panels are in place before StartGame, so the run begins with its own screen
  // already showing.
  SetState(GAMESTATE::INGAME);
  SetShown(PnlGamePlay_.Get(), true);
  SetShown(PnlUiGamePlay_.Get(), true);
  SetShown(PnlSelectStage_.Get(), false);
  SetShown(PnlAnimShowMainMenu_.Get(), false);
  SetShown(PnlMainMenu_.Get(), false);
  PlayTween(AnimGamePlay_);
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->StartGame();
  ClickButton();
}

// Shared by the pause button and by the app going to the background; click is false for the
// latter, where the player pressed nothing. Time stays stopped until a closing ad, or another
// caller of SetTime, sets the scale again.
void MainMenuCTL::OpenPause(bool click) {
  SetShown(PnlPause_.Get(), true);
  PlayTween(AnimGamePause_);
  SetTime(0);
  SetState(GAMESTATE::PAUSE);
  if (click) ClickButton();
}

void MainMenuCTL::ActivePause() {
  if (!Shown(PnlPause_.Get())) {
    if (State() != GAMESTATE::INGAME) return;  // only a run can be paused
    OpenPause(true);
    return;
  }
  // Resuming goes through an ad. The state remains PAUSE until it closes, so the app going to the
  // background meanwhile does not open the pause panel a second time.
  engine::Ref<MainMenuCTL> self(this);
  InterAds("resume", [self] {
    MainMenuCTL* menu = self.Get();
    if (!menu) return;
    SetShown(menu->PnlPause_.Get(), false);
    menu->SetTime(1);
    menu->SetState(GAMESTATE::INGAME);
  });
  ClickButton();
}

void MainMenuCTL::OnApplicationPause(bool paused) {
  // Ignores the return to the foreground, any state other than a running game, and switches away
  // that the services attribute to an ad.
  if (!paused || State() != GAMESTATE::INGAME || MenuServices::Get().ResumeFromAds()) return;
  engine::Log::Info(engine::Cat("Test : ", Shown(PnlGamePlay_.Get()) ? "True" : "False"));
  OpenPause(false);
}

void MainMenuCTL::BackToMenu() {
  engine::Ref<MainMenuCTL> self(this);
  // The whole change of screens sits in the callback, so the run's panels stay up until the ad
  // closes.
  InterAds("backtomenu", [self] {
    MainMenuCTL* menu = self.Get();
    if (!menu) return;
    menu->SetState(GAMESTATE::MAP);
    SetShown(menu->PnlGamePlay_.Get(), false);
    SetShown(menu->PnlUiGamePlay_.Get(), false);
    SetShown(menu->PnlSelectStage_.Get(), true);
    SetShown(menu->PnlPause_.Get(), false);
    if (GamePlayCTL* gp = GamePlayCTL::_instance) {
      gp->StopEnd();
      // Counted before the comparison, so the suggestion comes on the fifth return: 1 to 4 do
      // nothing, 5 resets both counters. Clearing the end-of-game counter too keeps a second
      // suggestion from following closely.
      if (++gp->countSuggestBackMenu > 4) {
        gp->countSuggestBackMenu = 0;
        gp->countSuggestEndGame = 0;
        if (LevelCTL::_instance) LevelCTL::_instance->SetSuggestMap();
      }
      if (SoundFlag() == 1) gp->PlaySoundNhacNen(true, false);
    }
    menu->SetTime(1);
    menu->ClickButton();
    MenuServices::Get().HideNative();
    CloseCrossPromotionVideo();
  });
}

void MainMenuCTL::ReplayAnimMenu() {
  engine::Ref<MainMenuCTL> self(this);
  InterAds("mainmenu", [self] {
    if (MainMenuCTL* menu = self.Get()) menu->RestartShowcase();
  });
}

// Swaps the main menu for the daily panel and back. LevelCTL passes true when it opens the bonus,
// and false when it closes it or none is due. The game state is not touched and stays whatever it
// was.
void MainMenuCTL::ShowPnlMainMenuIfHaveDaily(bool havedailybonus) {
  if (havedailybonus) {
    SetShown(PnlMainMenu_.Get(), false);
    SetShown(PnlAnimShowMainMenu_.Get(), false);
    MenuServices::Get().HideNative();
  } else {
    SetShown(PnlMainMenu_.Get(), true);
    RestartShowcase();
    MenuServices::Get().ShowNative();
  }
}

// ---------------------------------------------------------------- settings

void MainMenuCTL::SetToggle(engine::ui::UISprite* sprite, engine::GameObject* onLabel,
                            engine::GameObject* offLabel, bool on) {
  // Exactly one of the two labels is shown, so they can share the same place.
  SetShown(onLabel, on);
  SetShown(offLabel, !on);
  if (sprite) sprite->color = on ? ColorSetOn_ : ColorSetOff_;
}

void MainMenuCTL::StartShowInSetting() {
  // Puts a switch into its stored position without animation. The knob's tween must have its
  // "from" at the on side and its "to" at the off side, which ChangeSoundOnOff and ChangeSlowOnOff
  // also depend on.
  auto place = [this](float flag, engine::ui::UISprite* sprite, engine::GameObject* onLabel,
                      engine::GameObject* offLabel, engine::ui::TweenPosition* knob) {
    if (flag != 1 && flag != -1) return;  // an unknown value leaves the widget as it is
    const bool on = flag == 1;
    SetToggle(sprite, onLabel, offLabel, on);
    if (knob) knob->gameObject().transform().SetLocalPosition(on ? knob->from : knob->to);
  };
  place(SoundFlag(), sprSound.Get(), TxtSoundOn_.Get(), TxtSoundOff_.Get(), CircleMoveSound_.Get());
  place(SlowFlag(), sprSlow.Get(), TxtSlowOn_.Get(), TxtSlowOff_.Get(), CircleMoveSlow_.Get());
}

void MainMenuCTL::ChangeSoundOnOff() {
  // The click comes before the flag changes, so switching sound off is still heard and switching
  // it on is silent.
  ClickButton();
  const float flag = SoundFlag();
  engine::ui::TweenPosition* knob = CircleMoveSound_.Get();
  if (flag == 1) {
    SetToggle(sprSound.Get(), TxtSoundOn_.Get(), TxtSoundOff_.Get(), false);
    // Forward runs from the on side to the off side; false plays the same tween backwards for
    // switching on.
    if (knob) knob->PlayFromStart(true);
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->PlaySoundNhacNen(false, true);
  } else if (flag == -1) {
    SetToggle(sprSound.Get(), TxtSoundOn_.Get(), TxtSoundOff_.Get(), true);
    if (knob) knob->PlayFromStart(false);
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->PlaySoundNhacNen(true, true);
  }
  // A damaged value other than 1 or -1 negates to itself; store "on" instead
  // so that the switch never sticks.
  const float next = (flag == 1 || flag == -1) ? -flag : 1;
  if (Func::_instance)
    Func::_instance->SetSound(next);
  else
    engine::Prefs().SetFloat("Sound", next);
}

void MainMenuCTL::ChangeSlowOnOff() {
  ClickButton();
  const float flag = SlowFlag();
  engine::ui::TweenPosition* knob = CircleMoveSlow_.Get();
  if (flag == 1) {
    SetToggle(sprSlow.Get(), TxtSlowOn_.Get(), TxtSlowOff_.Get(), false);
    if (knob) knob->PlayFromStart(true);
  } else if (flag == -1) {
    SetToggle(sprSlow.Get(), TxtSlowOn_.Get(), TxtSlowOff_.Get(), true);
    if (knob) knob->PlayFromStart(false);
  }
  // The same repair as for sound: 1 and -1 swap, and anything else becomes 1.
  const float next = (flag == 1 || flag == -1) ? -flag : 1;
  if (Func::_instance)
    Func::_instance->SetSlow(next);
  else
    engine::Prefs().SetFloat("Slow", next);
}

void MainMenuCTL::ActiveSetting() {
  ClickButton();
  if (Shown(PnlSetting_.Get())) {
    engine::Ref<MainMenuCTL> self(this);
    // Opening is immediate, but closing waits for the ad, so the panel stays visible behind it.
    InterAds("settingclose", [self] {
      if (MainMenuCTL* menu = self.Get()) SetShown(menu->PnlSetting_.Get(), false);
    });
    return;
  }
  SetShown(PnlSetting_.Get(), true);
  PlayTween(AnimSetting_);
}

// ---------------------------------------------------------------- rating, sharing

void MainMenuCTL::Rate() {
  ClickButton();
  // No callback is passed, so rating from here pays nothing; RateEndGame is the path with a
  // reward.
  MenuServices::Get().RateGame(nullptr);
}

void MainMenuCTL::Share() {
  ClickButton();
  MenuServices::Get().ShareGame();
}

void MainMenuCTL::OpenYoutube() { MenuServices::Get().ShowYoutube(); }

void MainMenuCTL::ActivePnlRate(bool active) {
  SetShown(Pnlrate_.Get(), active);
  if (!active) return;
  PlayTween(AnimRate_);
  // Asked each time the panel opens, so the wording follows the current setting: one text when
  // rating is rewarded, the other when it is not.
  const bool reward = MenuServices::Get().IsRewardRateGame();
  SetShown(TxtRate_.Get(), reward);
  SetShown(TxtLikeus_.Get(), !reward);
}

void MainMenuCTL::RateEndGame() {
  // Without a progress store the game counts as rated, since there would be nowhere to remember
  // the answer; the panel just closes.
  const bool rated = Func::_instance ? Func::_instance->IsRate() : true;
  if (!rated && Func::_instance) {
    // Stored before the rating opens, so a player is sent there once even if the callback never
    // comes.
    Func::_instance->SetIsRate(true);
    engine::Ref<MainMenuCTL> self(this);
    MenuServices::Get().RateGame([self] {
      MainMenuCTL* menu = self.Get();
      // The reward setting is read when the callback arrives, not when the button was pressed.
      if (!menu || !MenuServices::Get().IsRewardRateGame()) return;
      // The same 555 coins appear twice, negative for SetCoin and positive for the panel; change
      // both together.
      menu->SetCoin(-555, 3);
      menu->ShowPnlCoin(555);
    });
  }
  ClickButton();
  SetShown(Pnlrate_.Get(), false);
}

void MainMenuCTL::CheckingDayPlaying() {
  // Reports at most once per controller, and only on the first login of a day.
  if (isDayPLaying || !MenuServices::Get().IsFirstLoginNewDay()) return;
  isDayPLaying = true;
  const int days = engine::Prefs().GetInt("days_played", 0);
  // Sends the stored number plus one, so a stored 4 is reported as "5". The stored number itself
  // is not changed here.
  MenuServices::Get().SetUserProperty("days_playing", std::to_string(days + 1));
}

TW_REGISTER_COMPONENT(MainMenuCTL)
TW_UI_MESSAGE(MainMenuCTL, LevelSelectShow)
TW_UI_MESSAGE(MainMenuCTL, ShowGamePlay)
TW_UI_MESSAGE(MainMenuCTL, ActivePause)
TW_UI_MESSAGE(MainMenuCTL, BackToMenu)
TW_UI_MESSAGE(MainMenuCTL, ReplayAnimMenu)
TW_UI_MESSAGE(MainMenuCTL, ActiveSetting)
TW_UI_MESSAGE(MainMenuCTL, ChangeSoundOnOff)
TW_UI_MESSAGE(MainMenuCTL, ChangeSlowOnOff)
TW_UI_MESSAGE(MainMenuCTL, Rate)
TW_UI_MESSAGE(MainMenuCTL, Share)
TW_UI_MESSAGE(MainMenuCTL, OpenYoutube)
TW_UI_MESSAGE(MainMenuCTL, RateEndGame)
TW_UI_MESSAGE(MainMenuCTL, PlayTweenEndGame)
