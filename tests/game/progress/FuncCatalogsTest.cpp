// Loading the five catalogs and the lookups into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/Func.h"
#include "tests/game/progress/ProgressTestSupport.h"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using progress_test::FuncObject;
using progress_test::ScopedEnv;
using progress_test::TempContent;
using Texts = std::vector<std::string>;

namespace {

// n records with IDs first .. first + n - 1, written in a shuffled order.
std::string ShuffledCatalog(int n, int first, const char* nameField) {
  Json records = Json::array();
  for (int i = 0; i < n; ++i)
    records.push_back(
        {{"ID", first + i}, {nameField, "Item " + std::to_string(first + i)}, {"Coin", 10 * i}, {"Ads", 1}});
  // The fixed seed repeats the same order on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 shuffle(7);
  std::shuffle(records.begin(), records.end(), shuffle);
  return records.dump();
}

// Writes a small valid set of catalogs before each test, so a test replaces only the files it is
// about. It must do so before creating a FuncObject, because the catalogs are loaded at that
// moment.
class Catalogs : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.WriteMinimalCatalogs();
    engine::InstallPrefs(engine::PrefStore::InMemory());
  }
  void TearDown() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }

  TempContent content_;
  ScopedEnv language_{DeviceLanguage::kOverrideVariable, "English"};
  engine::World world_;
};

}  // namespace

TEST_F(Catalogs, CountsAndLookupsGoByTheIdFieldInAnyOrder) {
  content_.Write("Data/Map.json", ShuffledCatalog(12, 1, "LevelName"));
  content_.Write("Data/VehicleShop.json", ShuffledCatalog(20, 0, "NameVehicle"));
  content_.Write("Data/StickShop.json", ShuffledCatalog(8, 1, "NameDoll"));
  content_.Write("Data/Props.json", ShuffledCatalog(12, 0, "Name"));
  LogCapture log;
  FuncObject func(world_);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(func->AllMapCount_(), 12);
  EXPECT_EQ(func->AllVehicleCount_(), 20);
  EXPECT_EQ(func->AllStickShopCount_(), 8);
  EXPECT_EQ(func->AllPropCount_(), 12);
  for (int id = 1; id <= 12; ++id) {
    const Json* map = func->NodeMap(id);
    ASSERT_NE(map, nullptr) << id;
    EXPECT_EQ((*map)["LevelName"], "Item " + std::to_string(id));
  }
  for (int id = 0; id < 20; ++id) {
    const Json* vehicle = func->NodeVehicleShop(id);
    ASSERT_NE(vehicle, nullptr) << id;
    EXPECT_EQ((*vehicle)["NameVehicle"], "Item " + std::to_string(id));
  }
  EXPECT_EQ((*func->NodeStickShop(8))["NameDoll"], "Item 8");
  EXPECT_EQ((*func->NodeProp(0))["Name"], "Item 0");
  // These are the IDs just outside each range. With 12 maps numbered 1 to 12, both 0 and 13 must
  // give null, which shows that the ID is not used as a position.
  EXPECT_EQ(func->NodeMap(0), nullptr);
  EXPECT_EQ(func->NodeMap(13), nullptr);
  EXPECT_EQ(func->NodeVehicleShop(20), nullptr);
  EXPECT_EQ(func->NodeStickShop(0), nullptr);
}

// The text "2" and the fraction 2.5 are neither converted nor cut down to 2, and entries without a
// usable ID are skipped. The count still includes all six entries, so it does not promise that
// each ID up to it exists.
TEST_F(Catalogs, TheFirstRecordWithAnIntegerIdMatches) {
  content_.Write("Data/Map.json",
                 R"([{"ID": "2", "LevelName": "text id"}, {"ID": 2.5, "LevelName": "fraction"},
      "not a record", {"LevelName": "no id"}, {"ID": 2, "LevelName": "first"}, {"ID": 2, "LevelName": "second"}])");
  FuncObject func(world_);
  EXPECT_EQ(func->AllMapCount_(), 6);
  ASSERT_NE(func->NodeMap(2), nullptr);
  EXPECT_EQ((*func->NodeMap(2))["LevelName"], "first");
}

// Covers an absent file, an object in place of an array, and text that breaks off. Each leaves its
// optional empty, after which counts are 0 and look-ups give null, so callers need no separate
// check for a failed load.
TEST_F(Catalogs, AMissingOrNonArrayCatalogStaysUnloadedWithAnErrorLine) {
  std::filesystem::remove(content_.Root() / "Data/Map.json");
  content_.Write("Data/VehicleShop.json", R"({"ID": 0, "NameVehicle": "None"})");
  content_.Write("Data/StickShop.json", R"([{"ID": 1,)");
  LogCapture log;
  FuncObject func(world_);
  EXPECT_FALSE(func->MapData.has_value());
  EXPECT_FALSE(func->VehicleShop.has_value());
  EXPECT_FALSE(func->StickManShop.has_value());
  EXPECT_TRUE(log.Has(LogLevel::Error, "catalog 'Data/Map' is missing"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "catalog 'Data/VehicleShop' must be a JSON array"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "catalog 'Data/StickShop' could not be read"));
  EXPECT_EQ(func->AllMapCount_(), 0);
  EXPECT_EQ(func->AllVehicleCount_(), 0);
  EXPECT_EQ(func->NodeMap(1), nullptr);
  EXPECT_EQ(func->NodeVehicleShop(0), nullptr);
  // The others still load, and the first-launch set-up still runs.
  ASSERT_TRUE(func->PropData.has_value());
  EXPECT_NE(func->NodeProp(0), nullptr);
  EXPECT_EQ(engine::Prefs().GetString("New"), "Choi Lan dau ne");
}

// The result depends on earlier calls: a successful match is kept in nodeName, and a name that
// matches nothing gets that record's list. The order of the calls below is therefore part of the
// test.
TEST_F(Catalogs, PoseListsFollowTheNamedVehicle) {
  Func func;  // lookups need no scene
  func.PoseStick = Json::parse(R"([
      {"Name": "None", "NameAnim": "1_Stand_NoVehicleNeck-2_Stand_NoVehicleArmsUp"},
      {"Name": "Moto", "NameAnim": "1_Ride_Moto-2_Stand_MotoSeat-3_Ride_MotoSuperman"},
      {"Name": "Sled", "NameAnim": "1_Sit_Sled"},
      {"Name": "Car", "NameAnim": "1_Sit_CarOld"},
      {"Name": 5, "NameAnim": "not a name"},
      {"Name": "Car", "NameAnim": "1_Sit_CarRoof-2_Stand_CarRoof"}])");
  EXPECT_EQ(func.StringNamePose("Moto"), (Texts{"1_Ride_Moto", "2_Stand_MotoSeat", "3_Ride_MotoSuperman"}));
  EXPECT_EQ(func.StringNamePose("Sled"), Texts{"1_Sit_Sled"});
  // Pose records work the other way round from the ID look-ups: of two records named "Car" the
  // last one counts, while of two maps with ID 2 the first one does.
  EXPECT_EQ(func.StringNamePose("Car"), (Texts{"1_Sit_CarRoof", "2_Stand_CarRoof"}))
      << "the later record wins";
  // No match: the list of the name matched last.
  EXPECT_EQ(func.StringNamePose("Moto"), (Texts{"1_Ride_Moto", "2_Stand_MotoSeat", "3_Ride_MotoSuperman"}));
  // Moto was matched by the call just before, so its list comes back. Had Car been asked for last,
  // this would give the Car list.
  EXPECT_EQ(func.StringNamePose("Unicycle"),
            (Texts{"1_Ride_Moto", "2_Stand_MotoSeat", "3_Ride_MotoSuperman"}));
  EXPECT_EQ(func.StringNamePose(""), (Texts{"1_Ride_Moto", "2_Stand_MotoSeat", "3_Ride_MotoSuperman"}));
  EXPECT_EQ(func.StringNamePose("moto"), (Texts{"1_Ride_Moto", "2_Stand_MotoSeat", "3_Ride_MotoSuperman"}))
      << "names match case-sensitively";
  // The failed look-ups above have not replaced or cleared the remembered record.
  ASSERT_TRUE(func.nodeName.has_value());
  EXPECT_EQ((*func.nodeName)["Name"], "Moto");
  // Each call gives a fresh list.
  auto list = func.StringNamePose("None");
  // Changing the returned list must not reach the stored data, so the next call is compared with
  // the original two names.
  list.push_back("changed");
  EXPECT_EQ(func.StringNamePose("None"), (Texts{"1_Stand_NoVehicleNeck", "2_Stand_NoVehicleArmsUp"}));
}

TEST_F(Catalogs, APoseLookupWithNothingToFallBackOnGivesAnEmptyList) {
  // A new object has matched nothing yet, so there is no earlier list to return.
  Func func;
  func.PoseStick = Json::parse(R"([{"Name": "None", "NameAnim": "1_Stand_NoVehicleNeck"}, {"Name": "Odd"}])");
  LogCapture log;
  EXPECT_EQ(func.StringNamePose(""), Texts{});
  EXPECT_TRUE(log.Has(LogLevel::Warning, "no pose list for ''"));
  EXPECT_FALSE(func.nodeName.has_value());
  // This name does match a record, but one without a pose list. The result is empty as well, and
  // only the warning tells the two cases apart.
  EXPECT_EQ(func.StringNamePose("Odd"), Texts{});
  EXPECT_TRUE(log.Has(LogLevel::Warning, "has no \"NameAnim\""));

  Func unloaded;  // the pose catalog failed to load
  EXPECT_EQ(unloaded.StringNamePose("None"), Texts{});
}
