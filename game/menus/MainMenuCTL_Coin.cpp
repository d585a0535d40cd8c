// The coin balance and the coin effects of the screen controller.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "game/live/SpinCtrll.h"
#include "game/menus/EffectCoin.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"

namespace {

// RawCoin reads this key; SetCoin writes it directly only when there is no Func instance.
constexpr const char* kCoinKey = "Coin";

void SetShown(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

// The stored value as a number, whatever kind it was stored as; nullopt for
// text that is not a number.
std::optional<double> RawCoin() {
  const engine::PrefStore& prefs = engine::Prefs();
  // A missing key is an empty balance, not a damaged one, so StoredCoin returns 0 without a
  // warning.
  if (!prefs.HasKey(kCoinKey)) return 0.0;
  // NaN here and the smallest int below stand for "nothing of this kind", so a stored 0 still
  // counts as a value. The kinds are tried in turn: float, int, then text.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float f = prefs.GetFloat(kCoinKey, nan);
  if (!std::isnan(f)) return f;
  constexpr int kNoInt = std::numeric_limits<int>::min();
  const int i = prefs.GetInt(kCoinKey, kNoInt);
  if (i != kNoInt) return i;
  const std::string text = prefs.GetString(kCoinKey, "");
  double parsed = 0;
  // The whole text must be a number: "120" gives 120, while "120x" and " 120" give nullopt, since
  // from_chars skips no blanks and must stop at the end of the text. It does accept "inf", which
  // StoredCoin turns away.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return parsed;
  return std::nullopt;  // a float that is NaN, or text that is no number
}

}  // namespace

int MainMenuCTL::StoredCoin() {
  const std::optional<double> raw = RawCoin();
  // These checks have to come before the cast at the end: converting a double that does not fit an
  // int is undefined behaviour.
  if (!raw || !std::isfinite(*raw)) {
    engine::Log::Warning("Coin balance in the store is not a number; it reads as 0");
    return 0;
  }
  if (*raw < 0) {
    engine::Log::Warning(engine::Cat("Coin balance in the store is negative (", *raw, "); it reads as 0"));
    return 0;
  }
  if (*raw > kMaxCoin) {
    engine::Log::Warning(engine::Cat("Coin balance in the store is above ", kMaxCoin, " (", *raw,
                                     "); it reads as ", kMaxCoin));
    return kMaxCoin;
  }
  return static_cast<int>(*raw);  // whole coins; a fraction is dropped
}

void MainMenuCTL::SetCoin(int coin, float delay) {
  const int before = StoredCoin();
  // Worked out in 64 bits, because subtracting a large negative coin could overflow an int. With
  // 50 in the store, a coin of 80 gives -30, which is stored as 0; a coin of -80 gives 130.
  const std::int64_t result = static_cast<std::int64_t>(before) - coin;
  const std::int64_t stored = std::clamp<std::int64_t>(result, 0, kMaxCoin);
  // The float loses nothing: whole numbers up to 2^24 (16777216) are exact in a float, and
  // kMaxCoin is below that.
  if (Func::_instance)
    Func::_instance->SetCoin(static_cast<float>(stored));
  else
    engine::Prefs().SetFloat(kCoinKey, static_cast<float>(stored));
  if (stored != result) {
    // Clamped: no count, but the labels show what is stored.
    SetCoinLabels(static_cast<int>(stored));
  } else {
    // The count starts from the balance before the change, as the store already holds the new one.
    labelCountTask = StartTask(CountCoinLabels(coin, before, delay), "coin-labels");
  }
  // The lucky spin's red mark depends on the balance.
  if (coin != 0 && SpinCtrll::instance) SpinCtrll::instance->CheckActiveRedNote();
}

engine::Task MainMenuCTL::CountCoinLabels(int coin, int shown, float delay) {
  co_await engine::RealSeconds(delay);
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(coin));
  // A tenth of the change per tick, rounded down. Spending 250 from 1000 takes off 25 ten times
  // and ends on 750; a credit of 57 adds 5 ten times, and the last 7 come from the final line.
  const std::int64_t step = magnitude > 10 ? magnitude / 10 : 1;
  std::int64_t value = shown;
  // 0.5 s of ticks 0.05 s apart.
  for (int tick = 0; tick < 10 && coin != 0; ++tick) {
    co_await engine::RealSeconds(0.05);
    value += coin < 0 ? step : -step;
    SetCoinLabels(static_cast<int>(value));
  }
  // Reads the store again instead of trusting the count: this adds what the rounding left out and
  // picks up a balance that changed during the waits. For a coin of 0 it is the only update.
  SetCoinLabels(StoredCoin());
}

void MainMenuCTL::SetCoinLabels(int value) {
  const std::string text = std::to_string(value);
  for (const auto& ref : LabelListCoin_)
    if (engine::ui::UILabel* label = ref.Get()) label->SetText(text);
}

// ---------------------------------------------------------------- the reward panel

void MainMenuCTL::ShowPnlCoin(int textCoin) {
  coinPanelTask = StartTask(ShowPnlCoinTask(textCoin), "coin-panel");
}

engine::Task MainMenuCTL::ShowPnlCoinTask(int Coin) {
  SetShown(PnlCoin_.Get(), true);
  // This raw pointer is used only before the first wait. After each co_await the label is fetched
  // again through its Ref, as it may have been destroyed meanwhile.
  engine::ui::UILabel* label = TxtNumCoin_.Get();
  if (label) {
    label->gameObject().SetActive(true);
    label->SetText("+0");
    if (auto* pop = label->gameObject().GetComponent<engine::ui::TweenScale>()) pop->PlayFromStart(true);
  }
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(Coin));
  const std::int64_t base = magnitude >= 11 ? magnitude / 10 : 1;
  // Twenty ticks of half a tenth each: the count runs from 0 to the amount.
  const std::int64_t increment = std::max<std::int64_t>(1, base / 2);
  std::int64_t shown = 0;
  for (int tick = 0; tick < 20 && Coin != 0; ++tick) {
    co_await engine::RealSeconds(0.05);
    shown = std::min(magnitude, shown + increment);
    if (auto* l = TxtNumCoin_.Get()) l->SetText("+" + std::to_string(Coin < 0 ? -shown : shown));
  }
  if (auto* l = TxtNumCoin_.Get()) l->SetText("+" + std::to_string(Coin));
  co_await engine::RealSeconds(0.5);

  if (auto* l = TxtNumCoin_.Get()) l->gameObject().SetActive(false);
  std::vector<engine::Ref<EffectCoin>> coins;
  for (int i = 0; i < 5; ++i) {
    if (EffectCoin* coin = TakeCoin()) {
      coin->transform().SetPosition(
          {engine::Random::Range(-0.5f, 0.5f), engine::Random::Range(-0.5f, 0.5f), 0});
      // Pooled coins may still have the 0.7 scale that the shower gave them.
      coin->transform().SetLocalScale({1, 1, 1});
      coins.emplace_back(coin);
    }
    co_await engine::RealSeconds(0.01);
  }
  for (const auto& ref : coins) {
    co_await engine::RealSeconds(0.05);
    if (EffectCoin* coin = ref.Get()) coin->Jump(CoinDestination(), 200, 1);
  }
  // Leaves the panel up for the last jump before it is hidden. By the waits alone, the whole
  // sequence takes about 3.3 seconds for a nonzero amount.
  co_await engine::RealSeconds(1.5);
  SetShown(PnlCoin_.Get(), false);
}

// ---------------------------------------------------------------- the coin shower

void MainMenuCTL::StartAnimCoin(engine::Vec2 PosiStart, bool havezone, engine::Vec2 Zone) {
  coinShowerTask = StartTask(SpawnEffectCoin(PosiStart, havezone, Zone), "coin-shower");
}

// The arguments are taken by value because the task runs on after StartAnimCoin has returned.
// Without a zone each coin jumps as soon as it is placed; with one, all are placed first and the
// second loop sends them off.
engine::Task MainMenuCTL::SpawnEffectCoin(engine::Vec2 PosiStart, bool havezone, engine::Vec2 Zone) {
  std::vector<engine::Ref<EffectCoin>> kept;
  engine::Vec2 start = PosiStart;
  for (int i = 0; i < 5; ++i) {
    EffectCoin* coin = TakeCoin();
    if (coin) {
      if (havezone) {
        start.x += engine::Random::Range(-Zone.x / 2, Zone.x / 2);
        start.y += engine::Random::Range(-Zone.y / 2, Zone.y / 2);
        kept.emplace_back(coin);
      }
      coin->transform().SetPosition({start.x, start.y, 0});
      if (!havezone) {
        coin->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
        coin->Jump(CoinDestination(), engine::Random::Range(-200.f, 200.f), 1);
      }
    }
    // Multiplying by the time scale turns game seconds into real ones: at scale 0.5 the wait is
    // 0.05 game seconds, which last 0.1 real seconds.
    const double wait = havezone ? 0.0 : 0.1 * world().time().TimeScale();
    co_await engine::GameSeconds(wait);
  }
  for (const auto& ref : kept) {
    if (EffectCoin* coin = ref.Get()) {
      const engine::Vec3 to = CoinDestination();
      coin->EffectCoinMove({to.x, to.y});
    }
    const double wait = 0.05 * world().time().TimeScale();
    co_await engine::GameSeconds(wait);
  }
}

EffectCoin* MainMenuCTL::TakeCoin() {
  for (const auto& ref : ListEffectCoin_) {
    EffectCoin* coin = ref.Get();
    // Being inactive is the only mark of a free coin. Activating it here reserves it, so the next
    // call in the same loop gets another one. Refs to destroyed coins are passed over.
    if (coin && !coin->gameObject().ActiveSelf()) {
      coin->gameObject().SetActive(true);
      return coin;
    }
  }
  EffectCoin* prefab = PrefabEffectCoin_.Get();
  if (!prefab) {
    engine::Log::Warning("MainMenuCTL: no coin template (_PrefabEffectCoin); no coins fly");
    return nullptr;
  }
  EffectCoin* coin = world().Instantiate(*prefab, ParentSinhCoinEffect_.Get());
  if (!coin) return nullptr;
  coin->gameObject().SetActive(true);
  // The new coin joins the pool and can be taken again once it is inactive, so the pool grows only
  // when no coin is free.
  ListEffectCoin_.emplace_back(coin);
  return coin;
}

engine::Vec3 MainMenuCTL::CoinDestination() const {
  engine::GameObject* icon = tranSpriteCoin_.Get();
  // Without an icon the coins head for the parent's origin. Without a parent the world position is
  // used as it is.
  if (!icon) return {};
  const engine::Vec3 world = icon->transform().Position();
  engine::GameObject* parent = ParentSinhCoinEffect_.Get();
  engine::Vec3 local = parent ? parent->transform().InverseTransformPoint(world) : world;
  local.z = 0;
  return local;
}
