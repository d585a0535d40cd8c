// The table of every preference key: no two keys can meet in the store, and
// stored numbers that no writer could have written read as the default.
#include "game/progress/PrefKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(PrefKeys, NoTwoKeysCanMeetInTheStore) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < PrefKeys::All().size(); ++i) {
    const PrefKeyInfo& info = PrefKeys::All()[i];
    EXPECT_EQ(static_cast<std::size_t>(info.id), i) << info.key << ": the table is in PrefId order";
    EXPECT_TRUE(names.insert(info.key).second) << info.key << " is listed twice";
    EXPECT_FALSE(std::string_view(info.owner).empty()) << info.key;
    if (info.type != PrefType::String) {
      EXPECT_TRUE(info.numberDefault >= info.min && info.numberDefault <= info.max) << info.key;
    }
  }
  // A per-ID key "<prefix><digits>" must not be any other key, nor a key of
  // another per-ID family ("A" + "12" would meet "A1" + "2").
  for (const PrefKeyInfo& family : PrefKeys::All()) {
    if (family.scope != PrefScope::PerId) continue;
    std::string_view prefix = family.key;
    for (const PrefKeyInfo& other : PrefKeys::All()) {
      if (&other == &family) continue;
      std::string_view key = other.key;
      if (!key.starts_with(prefix)) continue;
      std::string_view rest = key.substr(prefix.size());
      EXPECT_FALSE(AllDigits(rest) || (other.scope == PrefScope::PerId && (rest.empty() || AllDigits(rest))))
          << family.key << " + ID can be " << other.key;
    }
  }
}

TEST(PrefKeys, StoredNumbersOutsideTheirRangeReadAsTheDefault) {
  engine::InstallPrefs(engine::PrefStore::InMemory());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    PrefId id;
    float stored;
    float read;
  };
  const Case cases[] = {
      {PrefId::StickManCurrent, nan, 1},
      {PrefId::StickManCurrent, 1e30f, 1},
      {PrefId::StickManCurrent, -inf, 1},
      {PrefId::StickManCurrent, -3, 1},
      {PrefId::StickManCurrent, 3, 3},
      {PrefId::Coin, 1e30f, 0},
      {PrefId::Coin, -5, 0},
      {PrefId::Coin, 250, 250},
      {PrefId::Sound, nan, 1},
      {PrefId::MissionSaveEndCount, inf, 0},
      {PrefId::MissionSaveEndCount, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PrefKeys::Info(c.id).key) + " = " + std::to_string(c.stored));
    engine::Prefs().SetFloat(PrefKeys::Name(c.id), c.stored);
    LogCapture log;
    EXPECT_EQ(PrefKeys::GetFloat(c.id), c.read);
    bool fallback = !(c.stored == c.read);
    EXPECT_EQ(log.Count(LogLevel::Warning), fallback ? 1 : 0);
    if (fallback) {
      EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("\"") + PrefKeys::Info(c.id).key + "\""));
    }
  }
  // Per-ID keys append the decimal ID; an int key out of its range falls back too.
  PrefKeys::SetInt(PrefId::BestScore, 900, 12);
  EXPECT_EQ(engine::Prefs().GetInt("BestScore12"), 900);
  EXPECT_EQ(PrefKeys::GetInt(PrefId::BestScore, 12), 900);
  {
    LogCapture log;
    EXPECT_EQ(PrefKeys::GetFloat(PrefId::BestScore, 12), 0.f) << "reading with the wrong type";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
  engine::InstallPrefs(nullptr);
}
