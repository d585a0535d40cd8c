// The progress store over the preference store: defaults, encodings, per-ID
// keys, no caching, and the first-launch set-up.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/Func.h"
#include "tests/game/progress/ProgressTestSupport.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using progress_test::FuncObject;
using progress_test::ScopedEnv;
using progress_test::TempContent;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row of the store, read through its own connection as the sqlite3 tool would.
Rows Dump(const std::string& path) {
  Rows rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // quote() renders each value as an SQL literal, so the text '900' and the integer 900 give
  // different strings and a changed storage class shows in a comparison. The sort by key lets two
  // dumps of equal content compare equal row by row.
  EXPECT_EQ(
      sqlite3_prepare_v2(db, "SELECT key, kind, quote(value) FROM prefs ORDER BY key", -1, &stmt, nullptr),
      SQLITE_OK);
  // A failed prepare leaves stmt null, so the loop is skipped and the caller gets no rows after
  // the EXPECT above has reported the failure.
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    // SQLite owns the returned text and may drop it at the next step, so each column is copied
    // into a std::string here. The value column is text even for an SQL NULL, which quote() spells
    // out as NULL.
    for (int c = 0; c < 3; ++c) row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
  }
  // The statement has to go before the connection: sqlite3_close refuses to close while a
  // statement is still open. Finalizing a null statement does nothing.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// Gives each test an empty in-memory store, the small catalogs and an English device. Member order
// matters: the world is declared last, so it is destroyed first, while the content folder and the
// environment variable are still in place.
class ProgressStore : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.WriteMinimalCatalogs();
    engine::InstallPrefs(engine::PrefStore::InMemory());
  }
  // Replaces whatever store the test left installed, so its keys, the "New" marker among them,
  // can't turn the next test's first launch into a later one.
  void TearDown() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }

  TempContent content_;
  // Tests that don't care about the device still need a known language, since the first launch
  // stores one. A test may nest its own ScopedEnv, which puts this value back when it ends.
  ScopedEnv language_{DeviceLanguage::kOverrideVariable, "en_US.UTF-8"};
  engine::World world_;
};

}  // namespace

TEST_F(ProgressStore, FreshInstallReadsTheDefaults) {
  // Creating the component is enough to run the first-launch set-up; no test here steps a frame
  // for it.
  FuncObject func(world_);
  EXPECT_EQ(Func::_instance, &*func);
  EXPECT_EQ(func->MapUnLock(), Ints{1});
  EXPECT_EQ(func->StickUnLock(), Ints{1});
  EXPECT_EQ(func->PropUnLock(), Ints{0});
  EXPECT_EQ(func->VehicleUnLock(), Ints{0});
  EXPECT_EQ(func->Coin(), 0.f);
  EXPECT_EQ(func->Sound(), 1.f);
  EXPECT_EQ(func->Slow(), 1.f);
  EXPECT_EQ(func->StickManCurrent(), 1.f);
  EXPECT_FALSE(func->IsRate());
  EXPECT_EQ(func->CoinGetAfterCompleteMission(), 10);
  EXPECT_EQ(func->OneTimeMission(), -1);
  // Splitting the default text yields one empty piece, so the fresh list has size 1, not 0.
  EXPECT_EQ(func->DailyReward(), Texts{""});
  EXPECT_EQ(func->DailyCount(), 0);
  EXPECT_EQ(func->CurrentDay(), 0);
  EXPECT_EQ(func->DaillyIdGift(), 0);
  EXPECT_EQ(func->MissionSaveCurrentCount(), 0.f);
  EXPECT_EQ(func->MissionSaveEndCount(), 0.f);
  EXPECT_EQ(func->MissionSaveName(), "");
  EXPECT_EQ(func->PartBreakBoneMission(), "");
  // Only the marker and the language are written at first launch.
  EXPECT_EQ(Prefs().GetString("New"), "Choi Lan dau ne");
  EXPECT_EQ(Prefs().GetString("Language"), "English");
  // Each of these keys has been read above through its getter, so this also shows that reading a
  // default does not write it into the store.
  for (const char* key : {"Coin", "MapUnLock", "PropUnLock", "StickUnLock", "VehicleUnLock",
                          "StickManCurrent", "Sound", "Slow", "Rate", "DailyReward"})
    EXPECT_FALSE(Prefs().HasKey(key)) << key;

  // Destroy flushes the world's destroy queue at once, so the static pointer can be checked
  // without stepping a frame. The helper's destructor calls Destroy again, which then returns
  // early.
  func.Destroy();
  EXPECT_EQ(Func::_instance, nullptr);
}

TEST_F(ProgressStore, FirstLaunchChoosesTheLanguageFromTheDevice) {
  // `reported` is the device language named in the log, `stored` the one the game keeps. They
  // differ when a language is recognised but not offered: "fr_FR.UTF-8" logs French and stores
  // English, as "C" logs Unknown and stores English.
  struct Case {
    const char* device;
    const char* reported;
    const char* stored;
  } cases[] = {
      {"fr_FR.UTF-8", "French", "English"},  {"de_DE.UTF-8", "German", "German"},
      {"id_ID", "Indonesian", "Indonesian"}, {"ru_RU.UTF-8", "Russian", "Russian"},
      {"es_MX", "Spanish", "Spanish"},       {"pt_BR", "Portuguese", "English"},
      {"C", "Unknown", "English"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // Without a new store the "New" marker from the previous round would remain, and the language
    // would not be chosen again.
    engine::InstallPrefs(engine::PrefStore::InMemory());
    ScopedEnv device(DeviceLanguage::kOverrideVariable, c.device);
    // The capture has to start before the Func is made, because the language line is logged during
    // its creation.
    LogCapture log;
    FuncObject func(world_);
    EXPECT_EQ(func->Language(), c.stored);
    EXPECT_TRUE(
        log.Has(LogLevel::Info, std::string("*********************This system is in ") + c.reported + "."));
  }
}

TEST_F(ProgressStore, ASecondStartChangesNoKey) {
  auto dir = progress_test::UniqueTempDir("prefs");
  std::string path = (dir / "prefs.sqlite").string();
  // A file-backed store is needed here so that Dump can read the rows through a second connection.
  engine::InstallPrefs(engine::PrefStore::Open(path));
  {
    ScopedEnv device(DeviceLanguage::kOverrideVariable, "German");
    FuncObject first(world_);
    first->SetCoin(1250);
    first->SetMapUnLock({1, 2});
    first->SetBestScore(1, 4000);
    first->SetIsRate(true);
  }
  // Taken after the first Func is gone, so anything written while it is torn down belongs to the
  // "before" picture.
  Rows before = Dump(path);
  // Six keys are certain by now: New and Language from the launch, then Coin, MapUnLock,
  // BestScore1 and Rate. The check keeps two empty dumps from passing as equal.
  ASSERT_GE(before.size(), 6u);
  {
    // The device now differs from the stored language, so choosing again would replace German with
    // Spanish and show up both in the getter and in the dump.
    ScopedEnv device(DeviceLanguage::kOverrideVariable, "Spanish");
    LogCapture log;
    FuncObject second(world_);
    EXPECT_FALSE(log.Has(LogLevel::Info, "This system is in"));
    EXPECT_EQ(second->Language(), "German");
  }
  EXPECT_EQ(Dump(path), before);
  // The file's store is replaced before its folder is deleted, so the installed store is not one
  // whose file has been removed.
  engine::InstallPrefs(engine::PrefStore::InMemory());
  std::filesystem::remove_all(dir);
}

// Keys of other owners written before the game scene (consent, launch count,
// the clock's first day) survive the first launch; stale progress goes.
TEST_F(ProgressStore, FirstLaunchClearsOnlyTheProgressKeys) {
  // These catalogs overwrite the minimal ones, which hold just map 1 and vehicle 0. Map 3 and
  // vehicle 4 are the IDs that end the keys BestScore3 and WatchVideoStickVehicleShop4 below.
  content_.Write("Data/Map.json",
                 R"([{"ID": 1, "LevelName": "A", "Coin": 0}, {"ID": 3, "LevelName": "B", "Coin": 9}])");
  content_.Write("Data/VehicleShop.json", R"([{"ID": 0, "NameVehicle": "None", "Coin": 0, "Ads": 0},
                                               {"ID": 4, "NameVehicle": "Car", "Coin": 5, "Ads": 3}])");
  auto& prefs = Prefs();
  // The keys are written before any Func exists and without "New", so creating the Func below
  // still counts as a first launch.
  prefs.SetFloat("Coin", 500);
  prefs.SetString("MapUnLock", "1-3");
  prefs.SetInt("BestScore3", 900);
  prefs.SetInt("WatchVideoStickVehicleShop4", 2);
  prefs.SetInt("googleconsent", 1);
  prefs.SetInt("Amount_Open", 1);
  prefs.SetString("FirstLoginDay", "07/03/2026 18:05:09");

  FuncObject func(world_);
  for (const char* key : {"Coin", "MapUnLock", "BestScore3", "WatchVideoStickVehicleShop4"})
    EXPECT_FALSE(prefs.HasKey(key)) << key;
  EXPECT_EQ(func->Coin(), 0.f);
  EXPECT_EQ(func->MapUnLock(), Ints{1});
  EXPECT_EQ(prefs.GetInt("googleconsent"), 1);
  EXPECT_EQ(prefs.GetInt("Amount_Open"), 1);
  EXPECT_EQ(prefs.GetString("FirstLoginDay"), "07/03/2026 18:05:09");
  EXPECT_EQ(prefs.GetString("New"), "Choi Lan dau ne");
}

TEST_F(ProgressStore, ListsAreStoredAsTextJoinedByDashes) {
  FuncObject func(world_);
  func->SetPropUnLock({0, 5, 2});
  EXPECT_EQ(Prefs().GetString("PropUnLock"), "0-5-2");
  EXPECT_EQ(func->PropUnLock(), (Ints{0, 5, 2}));

  // Duplicates in the stored text come back as they are; the getter neither sorts nor merges.
  Prefs().SetString("MapUnLock", "1-3-3");
  EXPECT_EQ(func->MapUnLock(), (Ints{1, 3, 3}));

  // The empty first piece is what puts the dash at the front of the stored text.
  func->SetDailyReward({"", "Coin", "Map"});
  EXPECT_EQ(Prefs().GetString("DailyReward"), "-Coin-Map");
  EXPECT_EQ(func->DailyReward(), (Texts{"", "Coin", "Map"}));

  // The unlock order of operations: read, append, write back.
  auto vehicles = func->VehicleUnLock();
  vehicles.push_back(7);
  EXPECT_EQ(func->VehicleUnLock(), Ints{0}) << "a read list is the caller's copy";
  func->SetVehicleUnLock(vehicles);
  EXPECT_EQ(Prefs().GetString("VehicleUnLock"), "0-7");
}

TEST_F(ProgressStore, AStoredListPieceThatIsNoNumberIsSkippedWithAWarning) {
  FuncObject func(world_);
  // Starts after the Func is made, so messages from the first launch don't enter the exact counts
  // below.
  LogCapture log;
  // Splits into "1", "x", "3", "" and "4": the numbers keep their order and the other two pieces
  // give one warning each.
  Prefs().SetString("StickUnLock", "1-x-3--4");
  EXPECT_EQ(func->StickUnLock(), (Ints{1, 3, 4}));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "StickUnLock: skipped 'x'"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "'x' and the empty piece";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ProgressStore, PerIdKeysAppendTheDecimalId) {
  FuncObject func(world_);
  func->SetBestScore(12, 900);
  EXPECT_EQ(Prefs().GetInt("BestScore12"), 900);
  EXPECT_EQ(func->GetBestScore(12), 900);
  EXPECT_EQ(func->GetBestScore(13), 0);

  // One ID with three different values shows that the shops don't share a key: had two of them met
  // in the store, the later write would have replaced the earlier value.
  func->SetWatchVideoVehicleShop(4, 3);
  func->SetWatchVideoPropShop(4, 5);
  func->SetWatchVideoStickShop(4, 7);
  EXPECT_EQ(Prefs().GetInt("WatchVideoStickVehicleShop4"), 3);
  EXPECT_EQ(Prefs().GetInt("WatchVideoStickPropShop4"), 5);
  EXPECT_EQ(Prefs().GetInt("WatchVideoStickShop4"), 7);
  EXPECT_EQ(func->GetWatchVideoVehicleShop(4), 3);
  EXPECT_EQ(func->GetWatchVideoPropShop(4), 5);
  EXPECT_EQ(func->GetWatchVideoStickShop(4), 7);
  EXPECT_EQ(func->GetWatchVideoVehicleShop(5), 0);
}

TEST_F(ProgressStore, RateIsTrueOnlyAtExactlyOne) {
  FuncObject func(world_);
  // 0.99999 rules out a comparison with tolerance, and 2 rules out a test for "positive" or "at
  // least one".
  for (float stored : {0.5f, 0.f, -1.f, 2.f, 0.99999f}) {
    Prefs().SetFloat("Rate", stored);
    EXPECT_FALSE(func->IsRate()) << stored;
  }
  Prefs().SetFloat("Rate", 1.f);
  EXPECT_TRUE(func->IsRate());
  // False is written as -1 and not as 0, although both read back as false.
  func->SetIsRate(false);
  EXPECT_EQ(Prefs().GetFloat("Rate"), -1.f);
  func->SetIsRate(true);
  EXPECT_EQ(Prefs().GetFloat("Rate"), 1.f);
}

TEST_F(ProgressStore, EveryReadGoesToTheStore) {
  FuncObject func(world_);
  // Reading once before the direct writes matters: a value remembered from this call would make
  // the later checks fail.
  EXPECT_EQ(func->Coin(), 0.f);
  Prefs().SetFloat("Coin", 345);
  Prefs().SetFloat("Sound", -1);
  Prefs().SetString("Language", "Russian");
  Prefs().SetInt("DailyCount", 6);
  EXPECT_EQ(func->Coin(), 345.f);
  EXPECT_EQ(func->Sound(), -1.f);
  EXPECT_EQ(func->Language(), "Russian");
  EXPECT_EQ(func->DailyCount(), 6);
  // Writes are in the store at once.
  func->SetSlow(-1);
  func->SetStickManCurrent(4);
  func->SetMissionSaveCurrentCount(2.5f);
  EXPECT_EQ(Prefs().GetFloat("Slow"), -1.f);
  EXPECT_EQ(Prefs().GetFloat("StickManCurrent"), 4.f);
  EXPECT_EQ(Prefs().GetFloat("MissionSaveCurrentCount"), 2.5f);
  // A deleted key falls back to its default, not to the last value read.
  Prefs().DeleteKey("Coin");
  EXPECT_EQ(func->Coin(), 0.f);
}

TEST_F(ProgressStore, AKeyStoredWithAnotherTypeReadsAsTheDefault) {
  FuncObject func(world_);
  // Each write uses a type other than the key's own, and nothing is converted: the integer 500
  // does not become 500.0, nor the text "900" a score of 900.
  Prefs().SetInt("Coin", 500);
  Prefs().SetFloat("MapUnLock", 3);
  Prefs().SetString("BestScore1", "900");
  Prefs().SetInt("Language", 2);
  Prefs().SetFloat("CoinGetAfterCompleteMission", 20);
  EXPECT_EQ(func->Coin(), 0.f);
  EXPECT_EQ(func->MapUnLock(), Ints{1});
  EXPECT_EQ(func->GetBestScore(1), 0);
  EXPECT_EQ(func->Language(), "English");
  EXPECT_EQ(func->CoinGetAfterCompleteMission(), 10);
}
