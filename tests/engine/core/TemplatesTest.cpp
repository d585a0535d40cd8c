// Templates and scenes from content JSON: fields through the registry,
// references by path, nested templates, broken files among good ones, and
// scenes loaded by index in the background with held activation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateRefCodec.h"
#include "engine/core/Templates.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Has one field for each kind of value the tests feed in: numbers, text, vectors, colours, lists,
// and references to components and objects. The initial values matter, because a refused value
// must leave them in place, such as mass staying 1 when the file says "heavy".
struct Part : Component {
  float mass = 1;
  int hits = 0;
  bool breakable = false;
  std::string label;
  Vec3 anchor;
  Color tint;
  std::vector<float> curve;
  Part* parentPart = nullptr;
  GameObject* marker = nullptr;
  std::vector<Part*> links;
  // The strings are the keys that the JSON in these tests uses; a key not listed here is reported
  // as an unknown field, as "wings" is below.
  static void Describe(FieldTable<Part>& t) {
    t.Field("mass", &Part::mass)
        .Field("hits", &Part::hits)
        .Field("breakable", &Part::breakable)
        .Field("label", &Part::label)
        .Field("anchor", &Part::anchor)
        .Field("tint", &Part::tint)
        .Field("curve", &Part::curve)
        .Field("parentPart", &Part::parentPart)
        .Field("marker", &Part::marker)
        .Field("links", &Part::links);
  }
};
TW_REGISTER_COMPONENT(Part)

struct Holder : Component {
  // Both pointers are filled from {"template": ...}, one with the template's root object and the
  // other with the component of its type on that root.
  GameObject* prefab = nullptr;
  Part* prefabPart = nullptr;
  static void Describe(FieldTable<Holder>& t) {
    t.Field("prefab", &Holder::prefab).Field("prefabPart", &Holder::prefabPart);
  }
};
TW_REGISTER_COMPONENT(Holder)

struct Numbered : Component {
  int ID = 0;
  static void Describe(FieldTable<Numbered>& t) { t.Field("ID", &Numbered::ID); }
};
TW_REGISTER_COMPONENT(Numbered)

// A catalog of templates that are built only when asked for.
struct Catalog : Component {
  // An entry stands for a template path until Get() or a search needs the object, which is why
  // loading the catalog leaves the cache without them.
  std::vector<TemplateRef<Numbered>> items;
  TemplateRef<Numbered> single;
  static void Describe(FieldTable<Catalog>& t) {
    t.Field("items", &Catalog::items).Field("single", &Catalog::single);
  }
};
TW_REGISTER_COMPONENT(Catalog)

}  // namespace

enum class Mood { Calm = 0, Angry = 1, Asleep = 2 };
// These bounds are the ones the loader checks and prints: 999 gives "enum value 999 is not one of
// 0..2".
TW_ENUM_RANGE(Mood, 0, 2);

namespace {

// A component with an enum field and a list-of-references property (which
// the loader can't resolve: the property's value is a temporary copy).
struct Moody : Component {
  Mood mood = Mood::Calm;
  std::vector<Part*> friends_;
  const std::vector<Part*>& Friends() const { return friends_; }
  // The setter replaces the whole list by copying, so the elements stored here are never the ones
  // the loader read into.
  void SetFriends(const std::vector<Part*>& f) { friends_ = f; }
  static void Describe(FieldTable<Moody>& t) {
    t.Field("mood", &Moody::mood).Property("friends", &Moody::Friends, &Moody::SetFriends);
  }
};
TW_REGISTER_COMPONENT(Moody)

class ContentDir {
 public:
  // Needs a running test, because current_test_info() is null outside one. The test name is part
  // of the folder name, so two of these objects in the same test would share a folder. The content
  // roots are replaced, not extended, so lookups see just the files the test writes.
  ContentDir() {
    dir_ = fs::temp_directory_path() /
           ("tw-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    saved_ = paths::ContentRoots();
    paths::SetContentRoots({dir_.string()});
  }
  // The old roots come back before the folder is deleted, so the roots never name a folder that is
  // gone. The error_code form keeps a failed removal from throwing out of the destructor.
  ~ContentDir() {
    paths::SetContentRoots(saved_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Missing subfolders are made first. Opening the stream truncates, so writing the same path
  // again replaces the file, which the last test relies on. The temporary stream closes at the end
  // of the statement, so the text is in the file before a load can follow.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

 private:
  fs::path dir_;
  std::vector<std::string> saved_;
};

// Reference paths count from the template root, wherever the component sits: "Arm" inside Hand
// means the root's child, and the root's links name objects that appear later in the text. A
// single scale number applies to all three axes, and a plain rotation number turns about z.
const char* kFigure = R"({
  "name": "Figure", "layer": 8,
  "components": [{"type": "Part", "mass": 3, "label": "spine", "links": ["Arm", "Arm/Hand"]}],
  "children": [
    {"name": "Arm", "position": [1, 2], "rotation": 90, "scale": 2,
     "components": [{"type": "Part", "mass": 0.5, "hits": 2, "breakable": true, "anchor": [0, 1, 0],
                     "tint": "#ff000080", "curve": [0, 0.5, 1], "parentPart": "."}],
     "children": [{"name": "Hand", "active": false, "components": [{"type": "Part", "marker": "Arm"}]}]}
  ]
})";

TEST(TemplatesTest, FieldsReferencesAndTransformsLoad) {
  ContentDir content;
  content.Write("Level/Figure.json", kFigure);
  World world;
  // Capturing starts before the load, so the count of zero covers everything the load reports.
  LogCapture log;
  GameObject* t = templates::Load(world, "Level/Figure");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(t->IsTemplate());
  EXPECT_EQ(templates::Load(world, "Level/Figure"), t) << "loaded once per world";

  // The checks run on a copy, so they also cover the remapping of references: links, parentPart
  // and marker must point into the copy and not back into the template.
  GameObject* fig = world.Instantiate(*t);
  GameObject* arm = fig->Find("Arm");
  GameObject* hand = fig->Find("Arm/Hand");
  ASSERT_TRUE(arm && hand);
  auto* root = fig->GetComponent<Part>();
  auto* ap = arm->GetComponent<Part>();
  EXPECT_EQ(fig->Layer(), 8);
  EXPECT_FLOAT_EQ(root->mass, 3);
  EXPECT_EQ(root->label, "spine");
  EXPECT_EQ(root->links, (std::vector<Part*>{ap, hand->GetComponent<Part>()}));
  EXPECT_EQ(ap->hits, 2);
  EXPECT_TRUE(ap->breakable);
  EXPECT_EQ(ap->anchor, (Vec3{0, 1, 0}));
  // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(ap->tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(ap->curve, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(ap->parentPart, root) << "\".\" names the template root";
  EXPECT_EQ(hand->GetComponent<Part>()->marker, arm);
  // Hand was found by path above although it is inactive; the flag does not hide it from Find.
  EXPECT_FALSE(hand->ActiveSelf());
  EXPECT_NEAR(arm->transform().LocalEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(arm->transform().LocalScale(), (Vec3{2, 2, 2}));
}

TEST(TemplatesTest, BrokenFilesAreReportedAndTheRestLoads) {
  ContentDir content;
  content.Write("Props/Good.json", R"({"name": "Good", "components": [{"type": "Part", "mass": 2}]})");
  content.Write("Props/NotJson.json", R"({"name": "Bad", )");
  // Holds eight separate faults: an unknown key, an unknown component, a text mass, a fractional
  // integer, an unknown field, an unresolved path, a layer of 40 and a text coordinate. They sit
  // at different levels, so passing one must not end the reading of the others.
  content.Write("Props/Mixed.json", R"({
    "name": "Mixed", "colour": 3,
    "components": [
      {"type": "NoSuchComponent"},
      {"type": "Part", "mass": "heavy", "hits": 1.5, "wings": 2, "label": "ok", "links": ["Nowhere"]}
    ],
    "children": [{"name": "Kid", "layer": 40, "position": [1, "x"]}]
  })");
  World world;
  LogCapture log;
  EXPECT_NE(templates::Load(world, "Props/Good"), nullptr);
  EXPECT_EQ(templates::Load(world, "Props/NotJson"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "NotJson.json")) << "the error line names the file";
  // Drops the lines of the files above, so the count further down belongs to Mixed.json alone.
  log.Clear();

  GameObject* mixed = templates::Load(world, "Props/Mixed");
  ASSERT_NE(mixed, nullptr) << "a file with bad values still loads";
  auto* p = mixed->GetComponent<Part>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->label, "ok");
  EXPECT_FLOAT_EQ(p->mass, 1) << "a value of the wrong type keeps the default";
  // One error line per fault, each naming the file and the path inside it.
  for (const char* fragment : {"unknown key 'colour'", "unknown component 'NoSuchComponent'",
                               "Mixed: Part: mass", "Mixed: Part: hits", "unknown field 'wings'",
                               "no object at path 'Nowhere'", "Mixed/Kid: layer", "Mixed/Kid: position"})
    EXPECT_TRUE(log.Has(LogLevel::Error, fragment)) << fragment;
  // As many lines as fragments, so no fault is reported twice and nothing else is reported.
  EXPECT_EQ(log.Count(LogLevel::Error), 8);
  for (auto& l : log.Lines()) EXPECT_NE(l.text.find("Mixed.json"), std::string::npos) << l.text;
  // Asked for last, so whatever a missing file logs can't disturb the count of eight.
  EXPECT_EQ(templates::Load(world, "Props/Missing"), nullptr);
}

TEST(TemplatesTest, NestedTemplatesOverridesAndTemplateReferences) {
  ContentDir content;
  content.Write("Props/Bomb.json", R"({"name": "Bomb", "components": [{"type": "Part", "mass": 4, "hits": 1}],
                                       "children": [{"name": "Fuse"}]})");
  // B1 adds a child built from Props/Bomb and then changes it. Its Part entry lists hits alone, so
  // mass has to come from the template.
  content.Write("Level/Map.json", R"({
    "name": "Map",
    "components": [{"type": "Holder", "prefab": {"template": "Props/Bomb"},
                    "prefabPart": {"template": "Props/Bomb"}}],
    "children": [{"name": "B1", "template": "Props/Bomb", "position": [5, 0],
                  "components": [{"type": "Part", "hits": 9}]}]
  })");
  // Here the root itself is built from the template. A child entry with "override" looks up an
  // object that the template brought along, while one with "name" would add a new child.
  content.Write("Level/Variant.json", R"({
    "name": "Variant", "template": "Props/Bomb",
    "children": [{"override": "Fuse", "position": [0, 3],
                  "components": [{"type": "Part", "label": "lit"}]},
                 {"override": "Nothing"}]
  })");
  content.Write("Level/Loop.json",
                R"({"name": "Loop", "children": [{"name": "Me", "template": "Level/Loop"}]})");
  World world;
  LogCapture log;
  GameObject* map = world.Instantiate(*templates::Load(world, "Level/Map"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  GameObject* b1 = map->Find("B1");
  ASSERT_NE(b1, nullptr);
  EXPECT_NE(b1->Find("Fuse"), nullptr);
  EXPECT_FLOAT_EQ(b1->GetComponent<Part>()->mass, 4) << "template values are kept";
  EXPECT_EQ(b1->GetComponent<Part>()->hits, 9) << "listed fields override them";
  // An entry whose type the template already has updates that component instead of adding a second
  // one.
  EXPECT_EQ(b1->GetComponents<Part>().size(), 1u);
  auto* holder = map->GetComponent<Holder>();
  GameObject* bombTemplate = templates::Load(world, "Props/Bomb");
  // The map was instantiated, yet prefab is still the shared template: references that lead
  // outside the copied tree are left as they are.
  EXPECT_EQ(holder->prefab, bombTemplate);
  EXPECT_EQ(holder->prefabPart, bombTemplate->GetComponent<Part>());
  // A variant changes a part of the copy in place.
  GameObject* variant = templates::Load(world, "Level/Variant");
  ASSERT_NE(variant, nullptr);
  // Still one child after two override entries: Fuse was changed in place, and the entry that
  // found nothing created nothing.
  ASSERT_EQ(variant->Children().size(), 1u);
  EXPECT_EQ(variant->Find("Fuse")->GetComponent<Part>()->label, "lit");
  EXPECT_EQ(variant->Find("Fuse")->transform().LocalPosition(), (Vec3{0, 3, 0}));
  EXPECT_EQ(variant->GetComponent<Part>()->hits, 1) << "the rest of the template stays";
  EXPECT_TRUE(log.Has(LogLevel::Error, "Variant.json: Variant: override: no object at path 'Nothing'"));
  log.Clear();
  // A template that includes itself: one error line, the rest of it loads.
  GameObject* loop = templates::Load(world, "Level/Loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "includes itself"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Loop.json: Loop/Me: template"));
  ASSERT_NE(loop->Find("Me"), nullptr);
  // Me is kept as an empty object, so the recursion stops at the first repeat instead of adding
  // one more level.
  EXPECT_TRUE(loop->Find("Me")->Children().empty());
}

// A catalog names its templates without building them; each is built on
// first use, once. Finding by ID builds the entry at ID - 1 alone when it
// matches, and falls back to the others (in order) when the list is not in
// ID order. Missing files and bad forms are error lines when the catalog is
// read; a broken template or one without the component, when first used.
TEST(TemplatesTest, TemplateRefsBuildOnFirstUseAndFindById) {
  ContentDir content;
  auto numbered = [](const char* name, int id) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Numbered", "ID": )" +
           std::to_string(id) + "}]}";
  };
  content.Write("Props/One.json", numbered("One", 1));
  content.Write("Props/Three.json", numbered("Three", 3));
  content.Write("Props/Two.json", numbered("Two", 2));
  content.Write("Props/Plain.json", R"({"name": "Plain"})");
  content.Write("Props/Broken.json", R"({"name": )");
  // Three stands before Two, so items[1] has ID 3 and a search for ID 2 can't end at its first
  // guess. The last entries cover a template without the component, a file that does not parse, a
  // missing file, a bare string and a null. The null is accepted as an empty reference and gives
  // no error line.
  content.Write("Level/Catalog.json", R"({"name": "Catalog", "components": [{"type": "Catalog",
    "items": [{"template": "Props/One"}, {"template": "Props/Three"}, {"template": "Props/Two"},
              {"template": "Props/Plain"}, {"template": "Props/Broken"}, {"template": "Props/Gone"},
              "Props/One", null],
    "single": {"template": "Props/Two"}}]})");
  World world;
  LogCapture log;
  GameObject* t = templates::Load(world, "Level/Catalog");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Catalog: items[5]: template 'Props/Gone' not found in content"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Catalog: items[6]: expected {\"template\""));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  log.Clear();
  // Looks into the world's cache directly, since asking through Load would build the very template
  // being checked.
  auto built = [&world](const char* path) { return world.TemplateCache().count(path) > 0; };
  for (const char* path : {"Props/One", "Props/Two", "Props/Three", "Props/Plain", "Props/Broken"})
    EXPECT_FALSE(built(path)) << path << " is built before it is used";

  const Catalog& catalog = *t->GetComponent<Catalog>();
  // Refused entries keep their slots. Without that, every later entry would shift and the ID - 1
  // guess would look at the wrong one.
  ASSERT_EQ(catalog.items.size(), 8u);
  Numbered* one = FindTemplateById(catalog.items, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one, templates::Load(world, "Props/One")->GetComponent<Numbered>());
  EXPECT_FALSE(built("Props/Three") || built("Props/Two")) << "the entry at ID - 1 matched alone";

  // The guess for ID 2 is items[1], which is Three with ID 3. The search then goes through the
  // list and meets Two at items[2], before it reaches Plain at items[3].
  Numbered* two = FindTemplateById(catalog.items, 2);
  ASSERT_NE(two, nullptr) << "found past an entry out of ID order";
  EXPECT_EQ(two->ID, 2);
  EXPECT_EQ(catalog.single.Get(), two) << "the same template once per world";
  EXPECT_FALSE(built("Props/Plain")) << "the search stops at the match";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  // ID 9 guesses index 8, one past the eight entries, and ID 0 guesses index -1; neither may be
  // read. With no match the whole list is searched, which builds Plain and Broken for the first
  // time and brings out their errors.
  EXPECT_EQ(FindTemplateById(catalog.items, 9), nullptr);
  EXPECT_EQ(FindTemplateById(catalog.items, 0), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Template 'Props/Plain' has no component of the wanted type"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Broken.json"));
  // The total is remembered so that a repeated search can be shown to add no lines.
  const int errors = log.Count(LogLevel::Error);
  EXPECT_EQ(FindTemplateById(catalog.items, 9), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), errors) << "a failed entry is tried once";

  // A copy of the catalog (a copied scene object) shares the built templates.
  GameObject* copy = world.Instantiate(*t);
  // items[2] is Props/Two, so the copied reference must lead to the object found earlier.
  EXPECT_EQ(copy->GetComponent<Catalog>()->items[2].Get(), two);
}

// Files that once wrote into freed memory, overflowed the stack or converted
// out-of-range numbers: each is one error line naming the file and the path,
// and the rest of the file loads.
TEST(TemplatesTest, HostileValuesAreRefusedWithOneErrorLineEach) {
  struct Case {
    const char* name;
    const char* json;
    const char* error;  // expected fragment of the one error line
  };
  // The numbers pass the JSON parser but not the target type. 3e9 is above the int limit
  // 2147483647, 1e20 is beyond 64 bits, 18446744073709551615 is 2^64 - 1 and so fits just an
  // unsigned 64-bit integer, and 1e300 fits a double but not a float, whose limit is about 3.4e38.
  const Case cases[] = {
      {"TwiceListed",
       R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Part"}]}],
           "components": [{"type": "Part", "links": ["A"]}, {"type": "Part", "links": ["A", "A", "A"]}]})",
       "TwiceListed.json: R: components[1]: component 'Part' is listed twice"},
      {"HugeLayer", R"({"name": "R", "layer": 3e9})",
       "HugeLayer.json: R: layer: integer 3000000000.0 is out of range"},
      {"HugeInt", R"({"name": "R", "components": [{"type": "Part", "hits": 1e20}]})",
       "HugeInt.json: R: Part: hits: integer 1e+20 is out of range"},
      {"HugeUnsigned", R"({"name": "R", "components": [{"type": "Part", "hits": 18446744073709551615}]})",
       "R: Part: hits: integer 18446744073709551615 is out of range"},
      {"HugeFloat", R"({"name": "R", "components": [{"type": "Part", "mass": 1e300}]})",
       "R: Part: mass: number 1e+300 is out of range"},
      {"HugeVector", R"({"name": "R", "position": [1, -1e300]})",
       "R: position: expected [x, y] or [x, y, z], element 1"},
      {"BadEnum", R"({"name": "R", "components": [{"type": "Moody", "mood": 999}]})",
       "BadEnum.json: R: Moody: mood: enum value 999 is not one of 0..2"},
      {"NegativeEnum", R"({"name": "R", "components": [{"type": "Moody", "mood": -1}]})",
       "R: Moody: mood: enum value -1"},
      {"BadInterpolation", R"({"name": "R", "components": [{"type": "RigidBody", "interpolation": 999}]})",
       "R: RigidBody: interpolation: enum value 999 is not one of 0..2"},
      {"RefProperty",
       R"({"name": "R", "components": [{"type": "Part"}, {"type": "Moody", "friends": ["."]}]})",
       "R: Moody: friends: references can't be set through a property"},
  };
  ContentDir content;
  for (const Case& c : cases) content.Write(std::string("Props/") + c.name + ".json", c.json);
  World world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture in each round starts the count at zero, so one line means one line for this
    // case.
    LogCapture log;
    GameObject* t = templates::Load(world, std::string("Props/") + c.name);
    ASSERT_NE(t, nullptr) << "the rest of the file loads";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, c.error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    // Copying visits the component references again, so a bad pointer left by the load would show
    // up here, above all under a memory checker.
    world.Instantiate(*t);  // copies of what was loaded are sound
  }
  // These loads return the templates cached in the loop, so they inspect the results of that first
  // read.
  GameObject* twice = templates::Load(world, "Props/TwiceListed");
  EXPECT_EQ(twice->GetComponents<Part>().size(), 1u);
  // One link, not three: the second Part entry was refused as a whole and did not touch the list
  // of the first.
  EXPECT_EQ(twice->GetComponent<Part>()->links, std::vector<Part*>{twice->Find("A")->GetComponent<Part>()})
      << "the first entry holds";
  // The refused values left the defaults: Calm for mood, and 0 for the layer below, not a
  // truncated 3e9.
  EXPECT_EQ(templates::Load(world, "Props/BadEnum")->GetComponent<Moody>()->mood, Mood::Calm);
  EXPECT_EQ(templates::Load(world, "Props/HugeLayer")->Layer(), 0);
}

// The same object overridden twice re-reads a list of references: the
// fix-ups of the first read must not write into the freed list.
TEST(TemplatesTest, AListOfReferencesReadTwiceResolvesTheSecondRead) {
  ContentDir content;
  content.Write("Props/Pair.json", R"({"name": "Pair", "children": [
      {"name": "A", "components": [{"type": "Part"}]}, {"name": "B", "components": [{"type": "Part"}]}]})");
  // The first read makes a list of one and the second a list of seven, so the storage has to grow
  // in between. References are resolved by path after objects are read, and a pointer kept to the
  // old element would then be stale.
  content.Write("Level/Twice.json", R"({"name": "Twice", "template": "Props/Pair", "children": [
      {"override": "A", "components": [{"type": "Part", "links": ["B"]}]},
      {"override": "A", "components": [{"type": "Part", "links": ["B", "A", "B", "A", "B", "A", "B"]}]}]})");
  World world;
  LogCapture log;
  GameObject* t = templates::Load(world, "Level/Twice");
  ASSERT_NE(t, nullptr);
  // Two override entries for one object are legal, unlike the same component listed twice within
  // one entry.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  Part* a = t->Find("A")->GetComponent<Part>();
  Part* b = t->Find("B")->GetComponent<Part>();
  // The seven entries alternate, so a lost, shifted or leftover element would show.
  EXPECT_EQ(a->links, (std::vector<Part*>{b, a, b, a, b, a, b}));
}

// Deep trees are cut at a fixed depth with one error line; a huge name is
// logged short. Without the limit 20 000 levels overflow the stack.
TEST(TemplatesTest, DeepTreesAndHugeNamesAreBounded) {
  // Wraps a leaf in the given number of objects, so the tree has levels + 1 levels: 255 gives
  // exactly the limit of 256, and 20000 goes far past it.
  auto nested = [](int levels, const std::string& name) {
    std::string json;
    for (int i = 0; i < levels; ++i) json += R"({"name": ")" + name + R"(", "children": [)";
    json += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) json += "]}";
    return json;
  };
  ContentDir content;
  content.Write("Props/Deep.json", nested(20000, "N"));
  content.Write("Props/Fits.json", nested(255, "N"));
  // Each name is 1 << 20 characters, about a million, and the names join into paths in error
  // lines, so three levels make a path of about three million.
  content.Write("Props/Named.json", nested(3, std::string(1 << 20, 'x')));
  World world;
  LogCapture log;
  GameObject* deep = templates::Load(world, "Props/Deep");
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Deep.json: N/N/N/"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "nested more than 256 levels deep"));
  // Starts at 1 for the root and follows the first child down; every object in these files has at
  // most one child, so that is the full depth.
  int depth = 1;
  for (GameObject* o = deep; !o->Children().empty(); o = o->Children()[0].get()) ++depth;
  EXPECT_EQ(depth, 256);
  log.Clear();
  GameObject* fits = templates::Load(world, "Props/Fits");
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "256 levels load whole";
  depth = 1;
  GameObject* leaf = fits;
  for (; !leaf->Children().empty(); leaf = leaf->Children()[0].get()) ++depth;
  EXPECT_EQ(depth, 256);
  // Reaching the leaf by name shows that the deepest level was read and not just counted.
  EXPECT_EQ(leaf->Name(), "Leaf");

  // Three faults, at places where the huge text would enter the message: an unknown key and a
  // wrong type under the long object name, and a reference whose path is itself a million
  // characters.
  content.Write("Props/NamedBad.json", R"({"name": ")" + std::string(1 << 20, 'y') + R"(", "wings": 1,
      "components": [{"type": "Part", "mass": "heavy", "links": [")" +
                                           std::string(1 << 20, 'z') + R"("]}]})");
  log.Clear();
  ASSERT_NE(templates::Load(world, "Props/Named"), nullptr);
  ASSERT_NE(templates::Load(world, "Props/NamedBad"), nullptr);
  // All three lines come from NamedBad; long names alone, as in Named, are no error.
  ASSERT_EQ(log.Count(LogLevel::Error), 3);
  for (auto& l : log.Lines()) EXPECT_LT(l.text.size(), 1000u) << l.text.substr(0, 200);
  // A shortened name keeps its first letters and then says how much was left out, so the line
  // still helps to find the object.
  EXPECT_TRUE(log.Has(LogLevel::Error, "yyyy...(+"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "no object at path 'zzzz"));
}

TEST(TemplatesTest, ScenesLoadByIndexInTheBackgroundWithHeldActivation) {
  ContentDir content;
  content.Write("Scenes/Scenes.json", R"(["Scenes/First", "Scenes/Second"])");
  content.Write("Scenes/First.json", R"({"objects": [{"name": "Keeper"}, {"name": "FirstOnly"}]})");
  // The marker path starts at a top-level object of the scene and goes on into Boom's template
  // copy, so it can resolve only once that copy has been built.
  content.Write("Scenes/Second.json", R"({"objects": [{"name": "Boom", "template": "Props/Bomb"},
                                                     {"name": "Ref", "components": [{"type": "Part", "marker": "Boom/Fuse"}]}]})");
  content.Write("Props/Bomb.json", R"({"name": "Bomb", "children": [{"name": "Fuse"}]})");
  World world;
  LogCapture log;
  // The world takes ownership of the manager; the plain pointer is for use while the world lives.
  auto* scenes = world.AddSystem(std::make_unique<SceneManager>(world));
  ASSERT_EQ(scenes->SceneCount(), 2);
  ASSERT_TRUE(scenes->LoadSceneNow(0));
  // Keeper is marked while First is active, before the change begins; FirstOnly is left unmarked
  // as the contrast.
  world.DontDestroyOnLoad(world.Find("Keeper"));

  auto op = scenes->LoadSceneAsync(1);
  // Set before any frame runs, so the scene can't activate before the hold is in place.
  op->SetAllowSceneActivation(false);
  // The short sleep gives the background load real time between frames. The limit of 200 rounds
  // turns a load that never finishes into a failed check instead of a hang.
  for (int i = 0; i < 200 && op->Progress() < 0.9f; ++i) {
    world.Frame(1.f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  // More frames after the load is ready must change nothing: progress stays at 0.9 and the old
  // scene remains until activation is allowed.
  for (int i = 0; i < 5; ++i) world.Frame(1.f / 60);
  EXPECT_FALSE(op->IsDone()) << "activation is held";
  EXPECT_NE(world.Find("FirstOnly"), nullptr);
  op->SetAllowSceneActivation(true);
  // One frame is enough to finish, since loading is already done and just the activation was
  // waiting.
  world.Frame(1.f / 60);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FLOAT_EQ(op->Progress(), 1.f);
  EXPECT_EQ(world.Find("FirstOnly"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr) << "kept alive across the change";
  ASSERT_NE(world.Find("Ref"), nullptr);
  // The reference leads to the object inside the new scene's own Boom, not to the template it was
  // copied from.
  EXPECT_EQ(world.Find("Ref")->GetComponent<Part>()->marker, world.Find("Boom/Fuse"));
  EXPECT_EQ(scenes->ActiveSceneIndex(), 1);
  // The list has indices 0 and 1, so 7 is refused at once. Its error is the one counted below,
  // which also shows that the scene change itself logged none.
  EXPECT_FALSE(scenes->LoadScene(7));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(TemplatesTest, AScenesTemplatesAreParsedAheadAndABrokenOneIsStillOneErrorLine) {
  ContentDir content;
  content.Write("Scenes/Scenes.json", R"(["Scenes/Main"])");
  std::string objects;
  // Each template puts its own number into the x of Tip, so a parsed file handed to the wrong
  // object would give a wrong position.
  for (int i = 0; i < 12; ++i) {
    content.Write(
        "Props/P" + std::to_string(i) + ".json",
        R"({"name": "P", "children": [{"name": "Tip", "position": [)" + std::to_string(i) + ", 0]}]}");
    // Every piece ends in a comma because more objects follow the inserted text in Main.json.
    objects +=
        R"({"name": "O)" + std::to_string(i) + R"(", "template": "Props/P)" + std::to_string(i) + "\"},";
  }
  content.Write("Props/Broken.json", R"({"name": "Broken", "children": [)");
  content.Write("Props/Outer.json",
                R"({"name": "Outer", "children": [{"name": "In", "template": "Props/Inner"}]})");
  content.Write("Props/Inner.json", R"({"name": "Inner", "children": [{"name": "Deep"}]})");
  // Reaches templates in three ways: on a top-level object, on a child of a plain object, and
  // inside a field, where "path" picks an object within the template. Inner is also needed by
  // Outer, so it is used twice.
  content.Write("Scenes/Main.json", R"({"objects": [)" + objects + R"(
    {"name": "Bad", "template": "Props/Broken"},
    {"name": "Shell", "children": [{"name": "Nest", "template": "Props/Outer"}]},
    {"name": "Ref", "components": [{"type": "Part", "marker": {"template": "Props/Inner", "path": "Deep"}}]}]})");
  World world;
  LogCapture log;
  auto* scenes = world.AddSystem(std::make_unique<SceneManager>(world));
  // The broken template costs its own node an error line, but the scene as a whole still loads.
  ASSERT_TRUE(scenes->LoadSceneNow(0));
  for (int i = 0; i < 12; ++i) {
    GameObject* tip = world.Find("O" + std::to_string(i) + "/Tip");
    ASSERT_NE(tip, nullptr) << i;
    EXPECT_FLOAT_EQ(tip->transform().LocalPosition().x, static_cast<float>(i));
  }
  // Nest is a copy of Outer and In a copy of Inner, so this path crosses two template borders.
  EXPECT_NE(world.Find("Shell/Nest/In/Deep"), nullptr) << "a template inside a template";
  ASSERT_NE(world.Find("Ref"), nullptr);
  EXPECT_NE(world.Find("Ref")->GetComponent<Part>()->marker, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2) << "the broken file, and the node that needed it";
  int broken = 0;
  for (const auto& line : log.Lines())
    broken += line.text.find("Broken.json: invalid JSON") != std::string::npos;
  // The total is two lines, but the parse error itself appears once: parsing ahead and then
  // loading the file must not both report it.
  EXPECT_EQ(broken, 1);
  // What was parsed ahead was taken or dropped: the file as it is now reads back.
  content.Write("Props/Inner.json", R"({"name": "Changed"})");
  // Inner was parsed during the scene load. A leftover of that parse would still say "Inner" here,
  // so reading "Changed" shows that the file was opened again.
  auto inner = resources::LoadJson("Props/Inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ((*inner)["name"], "Changed");
}

}  // namespace
