// Language tables: parsing, look-up, the English fallback, the language
// cycle, label refresh, and the content check over fixture tables.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "engine/ui/UILabel.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/LanguageCTL.h"
#include "game/localization/LanguageCheck.h"
#include "game/localization/TextKeys.h"
#include "game/localization/UITextLanguageUpdate.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace {

using progress_test::TempContent;

// The loaded table and the stored choice are global state. Each test therefore starts with an
// empty in-memory store and no loaded table, and clears both at the end so that nothing reaches
// the next test.
class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InstallPrefs(engine::PrefStore::InMemory());
    GameLanguage::Reset();
  }
  void TearDown() override {
    GameLanguage::Reset();
    engine::InstallPrefs(nullptr);
  }
};

TEST_F(Language, TableLinesAreParsedAsKeyAndTextAndBadLinesAreSkipped) {
  struct Case {
    const char* line;
    const char* key;  // nullptr: the line is skipped
    const char* text;
  };
  // The first field is the key, the second the text, and further fields are dropped. "\\n" is a
  // backslash and an n in the table, which the parser turns into a line break. "NoText2||more" is
  // skipped because its second field is empty, whatever the third one holds.
  const Case cases[] = {
      {"Play|Play now", "Play", "Play now"},
      {"Two|first\\nsecond", "Two", "first\nsecond"},
      {"Extra|kept|ignored|too", "Extra", "kept"},
      {"Spaces| padded ", "Spaces", " padded "},
      {"Crlf|text\r", "Crlf", "text\r"},  // no trimming: the carriage return stays
      {"no separator here", nullptr, nullptr},
      {"|no key", nullptr, nullptr},
      {"NoText|", nullptr, nullptr},
      {"NoText2||more", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<GameLanguage::Skipped> skipped;
    auto table = GameLanguage::ParseTable(c.line, &skipped);
    if (!c.key) {
      EXPECT_TRUE(table.values.empty());
      ASSERT_EQ(skipped.size(), 1u);
      // Skipped lines are numbered from 1, as an editor shows them.
      EXPECT_EQ(skipped[0].line, 1);
      continue;
    }
    ASSERT_EQ(table.values.size(), 1u);
    EXPECT_EQ(table.values[0].name, c.key);
    EXPECT_EQ(table.values[0].text, c.text);
    EXPECT_TRUE(skipped.empty());
  }
}

TEST_F(Language, LookUpIgnoresLetterCaseKeepsTheFirstOfARepeatedKeyAndSkipsEmptyLines) {
  auto table = GameLanguage::ParseTable("\n\nHello|Hi\nhello|Second\n\nBye|So long\n");
  // Both spellings of "hello" stay in the list, which makes three entries with "Bye"; the look-up
  // picks the first match. Empty lines add no entry and are not errors.
  ASSERT_EQ(table.values.size(), 3u);
  EXPECT_EQ(table.getText("HELLO"), "Hi");
  EXPECT_EQ(table.getText("bye"), "So long");

  engine::LogCapture log;
  // An empty key is answered quietly with an empty text, while an unknown key gives the same empty
  // text and an error line.
  EXPECT_EQ(table.getText(""), "");
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(table.getText("Missing"), "");
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Error text at nameID=Missing"));
}

TEST_F(Language, AMissingOrEmptyTableFallsBackToEnglishWithAnErrorLine) {
  TempContent content;
  content.Write("Language/english.txt", "Play|Play\n");
  content.Write("Language/german.txt", "");
  content.Write("Language/Spanish.txt", "Play|Jugar\n");  // found in its stored letter case
  struct Case {
    const char* language;
    const char* play;
    bool error;
  };
  // German has a file without entries and Russian has no file; both end up with the English text
  // and an error. Each round has its own log capture, so the errors of one language are not
  // counted for the next.
  for (Case c : {Case{"German", "Play", true}, Case{"Russian", "Play", true}, Case{"Spanish", "Jugar", false},
                 Case{"English", "Play", false}}) {
    SCOPED_TRACE(c.language);
    engine::LogCapture log;
    auto table = GameLanguage::loadLanguage(c.language);
    EXPECT_EQ(table.getText("Play"), c.play);
    EXPECT_EQ(log.Count(engine::LogLevel::Error) > 0, c.error);
  }

  // The current language comes from the store; a switch drops the loaded table.
  engine::Prefs().SetString("Language", "Spanish");
  // The first look-up loads the table named in the store. Later ones reuse it, so code that
  // changes the stored language must also call Reset before the new texts appear.
  EXPECT_EQ(GameLanguage::getText("play"), "Jugar");
  engine::Prefs().SetString("Language", "English");
  EXPECT_EQ(GameLanguage::getText("play"), "Jugar") << "kept until Reset";
  GameLanguage::Reset();
  EXPECT_EQ(GameLanguage::getText("play"), "Play");

  // A content folder without any tables: English has nothing to fall back to, so the result is an
  // empty table.
  TempContent none;
  engine::LogCapture log;
  EXPECT_TRUE(GameLanguage::loadLanguage("English").values.empty());
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "every label will be blank"));
}

TEST_F(Language, TheLanguageButtonCyclesThroughTheFiveAndRefillsLabels) {
  TempContent content;
  const char* names[] = {"English", "Spanish", "Russian", "German", "Indonesian"};
  for (const char* name : names) {
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    // Each Score text carries its language's name, so a label shows which table it was last filled
    // from.
    content.Write("Language/" + lower + ".txt",
                  std::string("LanguageName|") + name + "\nScore|score-" + lower + "\n");
  }
  engine::World world;
  engine::GameObject* button = world.CreateObject("BtnLanguage");
  auto* language = button->AddComponent<LanguageCTL>();
  engine::GameObject* nameObject = world.CreateObject("Name", button);
  auto* nameLabel = nameObject->AddComponent<engine::ui::UILabel>();
  language->TxtLanguage_ = nameLabel;

  // A label with an extra string in front, one after, and one that is hidden.
  auto makeLabel = [&](const char* objectName, const char* them, bool before) {
    engine::GameObject* o = world.CreateObject(objectName);
    o->AddComponent<engine::ui::UILabel>();
    auto* text = o->AddComponent<UITextLanguageUpdate>();
    text->textID = "Score";
    text->SetStringThem(them, before);
    return o;
  };
  engine::GameObject* front = makeLabel("Front", "+ ", true);
  engine::GameObject* back = makeLabel("Back", "!", false);
  engine::GameObject* hidden = makeLabel("Hidden", "", false);
  hidden->SetActive(false);
  world.Frame(1.f / 60);
  auto text = [](engine::GameObject* o) { return o->GetComponent<engine::ui::UILabel>()->Text(); };
  EXPECT_EQ(text(front), "+ score-english");

  // Nothing is stored at first, which counts as English, so the first press gives Spanish and the
  // fifth comes back to English.
  const char* expected[] = {"Spanish", "Russian", "German", "Indonesian", "English"};
  for (const char* next : expected) {
    SCOPED_TRACE(next);
    // No frame runs between this call and the checks, so the call itself must store the choice,
    // drop the old table and refill the visible labels.
    language->ChangeLanguage();
    EXPECT_EQ(engine::Prefs().GetString("Language", ""), next);
    std::string lower = next;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    EXPECT_EQ(nameLabel->Text(), next);
    EXPECT_EQ(text(front), "+ score-" + lower) << "the extra string stays in front";
    EXPECT_EQ(text(back), "score-" + lower + "!");
  }
  // The hidden label refills itself when it is shown, because its language is stale.
  language->ChangeLanguage();  // Spanish
  // Six presses have passed and the language is now Spanish, yet the hidden label still has its
  // old text: a switch refills active labels only.
  EXPECT_EQ(text(hidden), "score-english");
  hidden->SetActive(true);
  EXPECT_EQ(text(hidden), "score-spanish");

  // A stored name outside the list counts as the first: the next is Spanish.
  EXPECT_EQ(language->NextLanguage("French"), "Spanish");
  // The last language wraps round to the first.
  EXPECT_EQ(language->NextLanguage("Indonesian"), "English");
}

TEST_F(Language, TheContentCheckFindsMissingAndUnmatchedKeysAndBadLines) {
  TempContent content;
  std::string common;
  // Gives every key the code uses a placeholder text in all five tables, so the problems counted
  // below come from the keys and lines this test adds.
  for (std::string_view key : textkeys::CodeKeys()) common += std::string(key) + "|x\n";
  const char* names[] = {"english", "spanish", "russian", "german", "indonesian"};
  for (const char* name : names) content.Write(std::string("Language/") + name + ".txt", common + "Play|p\n");
  // "Quit" sits in a child object, so the check has to walk down the tree of the panel to find it.
  content.Write("UI/Panel.json",
                R"({"name": "P", "components": [{"type": "UITextLanguageUpdate", "textID": "Play"}],
    "children": [{"name": "Q", "components": [{"type": "UITextLanguageUpdate", "textID": "Quit"}]}]})");
  // Russian: a key nobody else has, a line without separator, a repeated key.
  content.Write("Language/russian.txt", common + "Play|p\nExtra|e\nbroken line\nplay|again\n");
  {
    engine::LogCapture log;
    // The return value is the number of problems, one for each table and key: a key missing from
    // five tables counts five times. With the Russian table's own faults that makes 11.
    const int problems = CheckLanguageTables();
    // Quit is missing from five tables; Extra from four; one skipped line; one repeated key.
    EXPECT_EQ(problems, 5 + 4 + 1 + 1);
    EXPECT_TRUE(
        log.Has(engine::LogLevel::Error, "Language/german has no key 'Quit' (used by UI/Panel.json)"));
    EXPECT_TRUE(
        log.Has(engine::LogLevel::Error, "Language/russian has key 'Extra' that Language/english lacks"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Language/russian: line"));
    // "play" repeats "Play" because keys are compared without regard to letter case.
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "'play' appears more than once"));
  }
  // A code key missing from a table is found too.
  content.Write("Language/german.txt", "Play|p\nQuit|q\n");
  // The other four tables now have "Quit", and the German one has it too but lost the code's keys.
  // The result is compared with 0 and not an exact count, since that would change with each key
  // added to the code.
  for (const char* name : {"english", "spanish", "russian", "indonesian"})
    content.Write(std::string("Language/") + name + ".txt", common + "Play|p\nQuit|q\n");
  engine::LogCapture log;
  EXPECT_GT(CheckLanguageTables(), 0);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Language/german has no key 'Seconds' (used by the code)"));
}

// Writes no content of its own, so it checks the tables that ship with the game.
TEST(ShippedLanguages, EveryTableHasEveryKeyAndIsARealTranslation) {
  engine::LogCapture log;
  EXPECT_EQ(CheckLanguageTables(), 0);
  // Makes each error line a failure of its own, so the report names the table and key and not just
  // a count.
  for (const auto& line : log.Lines())
    if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;

  // Loads one table without the English fallback. With the fallback, a missing table would be
  // compared with English itself.
  auto english = GameLanguage::LoadTableOnly("English");
  ASSERT_TRUE(english);
  for (const char* language : {"Spanish", "Russian", "German", "Indonesian"}) {
    SCOPED_TRACE(language);
    auto table = GameLanguage::LoadTableOnly(language);
    ASSERT_TRUE(table);
    // Counts texts equal to the English ones, which must stay below a fifth: of 100 entries, 19
    // pass (95 < 100) and 20 fail (100 < 100 is false).
    int same = 0;
    for (const auto& entry : english->values)
      if (table->getText(entry.name) == entry.text) ++same;
    // A few words are the same in both (the title, "Pose", "Videos"); a copied table is not.
    EXPECT_LT(same * 5, static_cast<int>(english->values.size())) << same << " texts are the English ones";
  }
}

}  // namespace
