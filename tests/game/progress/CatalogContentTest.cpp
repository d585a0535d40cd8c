// The catalogs we ship, and the content checks that guard them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/progress/CatalogCheck.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/Func.h"
#include "tests/game/progress/ProgressTestSupport.h"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using progress_test::FuncObject;
using progress_test::ScopedEnv;
using progress_test::TempContent;

namespace {

std::string NameOf(const Json* record, const char* field) {
  return record && record->contains(field) && (*record)[field].is_string()
             ? (*record)[field].get<std::string>()
             : "<none>";
}

// The preference store is replaced by an empty one in memory before and after each test, so no
// progress leaks between tests. The language is fixed to English for the fixture's lifetime, which
// keeps the machine's locale out of the results.
class ShippedCatalogs : public ::testing::Test {
 protected:
  void SetUp() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }
  void TearDown() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }
  ScopedEnv language_{DeviceLanguage::kOverrideVariable, "English"};
  engine::World world_;
};

}  // namespace

TEST_F(ShippedCatalogs, PassTheContentChecks) {
  LogCapture log;
  EXPECT_EQ(CheckCatalogs(), 0);
  // The count alone would not say what is wrong, so each error line is checked too and its text
  // printed on failure.
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ShippedCatalogs, HoldEveryItemOfTheGame) {
  LogCapture log;
  // Creating the object loads the catalogs, so the capture above must already be running to see
  // their errors.
  FuncObject func(world_);
  ASSERT_EQ(log.Count(LogLevel::Error), 0);

  ASSERT_EQ(func->AllVehicleCount_(), 20);
  // Owned vehicles are stored by ID, so renumbering records would turn a player's vehicle into
  // another one. These checks hold some IDs to their names.
  EXPECT_EQ(NameOf(func->NodeVehicleShop(0), "NameVehicle"), "None");
  EXPECT_EQ(NameOf(func->NodeVehicleShop(13), "NameVehicle"), "Vespa");
  EXPECT_EQ(NameOf(func->NodeVehicleShop(14), "NameVehicle"), "Moto");
  EXPECT_EQ(NameOf(func->NodeVehicleShop(15), "NameVehicle"), "Moto 2");
  EXPECT_EQ(NameOf(func->NodeVehicleShop(17), "NameVehicle"), "Truck");
  EXPECT_GE(func->AllMapCount_(), 10);
  EXPECT_GE(func->AllStickShopCount_(), 8);

  std::set<std::string> props;
  // A set ignores the order of the records. The comparison is exact, so adding or renaming a prop
  // means changing this list as well.
  for (int id = 0; id < func->AllPropCount_(); ++id) props.insert(NameOf(func->NodeProp(id), "Name"));
  EXPECT_EQ(props,
            (std::set<std::string>{"Bomb", "Saw", "Bouncer", "Lever", "Brick Wall", "Chain Ball", "Conveyor",
                                   "Piston", "Pistol", "Steam Vent", "Speed Booster", "Bow Turret"}));

  // What a new player owns is free; everything else has a price.
  struct Shop {
    // A pointer to the look-up method lets one loop serve four catalogs. The range runs from first
    // to first + count - 1, which is 0 to 19 for the 20 vehicles.
    const Json* (Func::*node)(int) const;
    int first, count, owned;
  } shops[] = {
      {&Func::NodeMap, 1, func->AllMapCount_(), 1},
      {&Func::NodeVehicleShop, 0, func->AllVehicleCount_(), 0},
      {&Func::NodeProp, 0, func->AllPropCount_(), 0},
      {&Func::NodeStickShop, 1, func->AllStickShopCount_(), 1},
  };
  for (const auto& shop : shops)
    for (int id = shop.first; id < shop.first + shop.count; ++id) {
      const Json* record = ((*func).*shop.node)(id);
      ASSERT_NE(record, nullptr);
      if (id == shop.owned)
        EXPECT_EQ((*record)["Coin"], 0) << record->dump();
      else
        EXPECT_GT((*record)["Coin"].get<int>(), 0) << record->dump();
    }

  // The run starts on foot in this pose, and every vehicle has poses.
  auto onFoot = func->StringNamePose("None");
  EXPECT_NE(std::find(onFoot.begin(), onFoot.end(), "1_Stand_NoVehicleNeck"), onFoot.end());
  for (int id = 0; id < func->AllVehicleCount_(); ++id) {
    std::string name = NameOf(func->NodeVehicleShop(id), "NameVehicle");
    ASSERT_TRUE(func->PoseStick.has_value());
    bool found = false;
    // The records are searched directly because StringNamePose falls back on the list it matched
    // last. Through it, a vehicle without poses could appear to have some.
    for (const auto& record : *func->PoseStick) found = found || record["Name"] == name;
    EXPECT_TRUE(found) << name;
  }
}

// Each planted fault has its own line in the expected list. Record numbers in the messages count
// from 0, while map and vehicle numbers are the IDs from the file.
TEST(CatalogCheck, ReportsBrokenRecordsAndNamesThatFindNoAsset) {
  TempContent content;
  // Four records mean that IDs 1 to 4 are asked for, but the file holds only 1, 2, 4 and the text
  // "5". So ID 3 is reported as absent and record 3 as having no usable ID. Map 4 has a bad price,
  // yet its name and picture are still checked.
  content.Write("Data/Map.json",
                R"([{"ID": 1, "LevelName": "Hill", "Coin": 0}, {"ID": 2, "LevelName": "Canyon", "Coin": 5},
      {"ID": 4, "LevelName": "Hill", "Coin": -1}, {"ID": "5", "LevelName": "Odd", "Coin": 1}])");
  content.Write("Data/Props.json", R"([{"ID": 0, "Name": "Bomb", "Coin": 0}])");
  // Three records ask for IDs 0 to 2. Two of them share ID 1, which gives one error for the
  // duplicate and another for the absent ID 2.
  content.Write("Data/VehicleShop.json", R"([{"ID": 0, "NameVehicle": "None", "Coin": 0, "Ads": 0},
      {"ID": 1, "NameVehicle": "Car", "Coin": 5, "Ads": 1}, {"ID": 1, "NameVehicle": "Bus", "Coin": 9, "Ads": 0}])");
  content.Write("Data/StickShop.json", R"([{"ID": 1, "NameDoll": "Stickman", "Coin": 0, "Ads": 0}])");
  // Splitting the second list at single dashes gives "1_Sit_Car", an empty name and "2_Stand_Car".
  // The double dash is the planted fault.
  content.Write("Data/Pose.json", R"([{"Name": "None", "NameAnim": "1_Stand_NoVehicleNeck"},
      {"Name": "Car", "NameAnim": "1_Sit_Car--2_Stand_Car"}])");
  // Map templates and one vehicle picture exist; props have an empty folder.
  content.Write("Level/Hill.json", R"({"name": "Hill"})");
  content.Write("Sprites/Shop/Vehicles/Car.png", "png");
  // The folder exists but is empty, which is reported once as information and adds nothing to the
  // error count.
  std::filesystem::create_directories(content.Root() / "Props");

  LogCapture log;
  int errors = CheckCatalogs();
  const char* expected[] = {
      "Data/Map: record 2: \"Coin\" must be a whole number of at least 0",
      "Data/Map: record 3: \"ID\" must be a whole number",
      "more than one map is named \"Hill\"",
      "Data/Map: no map with ID 3; the menu asks for IDs 1 to 4",
      "Data/Map: map 2 \"Canyon\" finds no template Level/Canyon",
      "Data/Props: record 0: \"Ads\" must be a whole number of at least 0",
      "Data/VehicleShop: more than one vehicle has ID 1",
      "Data/VehicleShop: no vehicle with ID 2; the menu asks for IDs 0 to 2",
      "Data/VehicleShop: vehicle 0 \"None\" finds no picture Sprites/Shop/Vehicles/None",
      "Data/VehicleShop: vehicle 1 \"Bus\" finds no picture Sprites/Shop/Vehicles/Bus",
      // A kind without any picture yet is reported entry by entry.
      "Data/Map: map 1 \"Hill\" finds no picture Sprites/Shop/Maps/Hill",
      "Data/Map: map 2 \"Canyon\" finds no picture Sprites/Shop/Maps/Canyon",
      "Data/Map: map 4 \"Hill\" finds no picture Sprites/Shop/Maps/Hill",
      "Data/Props: prop 0 \"Bomb\" finds no picture Sprites/Shop/Props/Bomb",
      "Data/StickShop: character 1 \"Stickman\" finds no picture Sprites/Shop/Characters/Stickman",
      "Data/Pose: record 1 (\"Car\"): \"NameAnim\" holds an empty pose name",
      "Data/Pose: no pose record for the vehicle \"Bus\"",
  };
  for (const char* line : expected) EXPECT_TRUE(log.Has(LogLevel::Error, line)) << line;
  // The exact total, 17 here, makes the test fail on an extra error as well as on one that did not
  // appear.
  EXPECT_EQ(errors, static_cast<int>(std::size(expected)));
  EXPECT_EQ(log.Count(LogLevel::Error), errors);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Data/Props: Props/ holds no template yet"));
  EXPECT_FALSE(log.Has(LogLevel::Info, "Sprites/Shop/Maps/ holds no"));
}

// IDs, prices and counts are kept in ints: a larger whole number in a
// catalog is reported, never narrowed to some other ID.
TEST(CatalogCheck, WholeNumbersBeyondAnIntAreReported) {
  TempContent content;
  // Cut down to 32 bits, 4294967297 (2^32 + 1) would become 1 and 18446744073709551615 (2^64 - 1)
  // would become -1. The price 3000000000 exceeds the largest int, 2147483647.
  content.Write("Data/Map.json", R"([{"ID": 1, "LevelName": "Hill", "Coin": 0},
      {"ID": 4294967297, "LevelName": "Wraps", "Coin": 0},
      {"ID": 18446744073709551615, "LevelName": "Huge", "Coin": 0},
      {"ID": 2, "LevelName": "Rich", "Coin": 3000000000}])");
  content.Write("Level/Hill.json", R"({"name": "Hill"})");
  LogCapture log;
  // The returned total is ignored because only the lines about the map catalog matter here.
  CheckCatalogs();
  for (const char* line : {"Data/Map: record 1: \"ID\" must be a whole number",
                           "Data/Map: record 2: \"ID\" must be a whole number",
                           "Data/Map: record 3: \"Coin\" must be a whole number of at least 0"})
    EXPECT_TRUE(log.Has(LogLevel::Error, line)) << line;
  EXPECT_FALSE(log.Has(LogLevel::Error, "more than one map has ID 1")) << "4294967297 is not ID 1";
}
