// Every translated label of every panel file fits, in every language, measured
// with the game's own font: a button's label stays inside the button, a
// label of a window inside the window, and no label runs into a button it
// does not belong to. The end panel's lines leave room for their numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/PrefStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISystem.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"
#include "game/localization/UITextLanguageUpdate.h"

namespace {

// Inside takes this off all four sides, so a button 200 units wide and pivoted at its centre (-100
// to 100) accepts label edges from -88 to 88 only. The overlap checks do not use it.
constexpr float kMargin = 12;  // canvas units kept free inside a button or window

// An axis-aligned rectangle in the local space of one frame object. Two boxes can be compared only
// when both were measured against the same frame.
struct Box {
  float x0, y0, x1, y1;
  // The comparisons are strict, so boxes that merely share an edge do not overlap: 0 to 10 and 10
  // to 20 are clear of each other.
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Box& o, float inset) const {
    return x0 >= o.x0 + inset && x1 <= o.x1 - inset && y0 >= o.y0 + inset && y1 <= o.y1 - inset;
  }
  // Gives the x range first, then the y range. The casts drop the fractions, so a label that
  // misses by less than a unit can look as if it fits in the message.
  std::string Str() const {
    return "[" + std::to_string(static_cast<int>(x0)) + ", " + std::to_string(static_cast<int>(x1)) +
           "] x [" + std::to_string(static_cast<int>(y0)) + ", " + std::to_string(static_cast<int>(y1)) + "]";
  }
};

// The object's position in `frame`'s space, with objects that slide in placed
// where their slide ends.
engine::Vec2 PositionIn(engine::GameObject& o, engine::GameObject& frame) {
  engine::Vec2 p{0, 0};
  // Adds up local offsets from the object up to, but not including, the frame, so the frame's own
  // pivot is the origin of the result. Scale and rotation are not applied. If the frame is not an
  // ancestor, the walk runs on to the scene root.
  for (engine::GameObject* cur = &o; cur && cur != &frame; cur = cur->Parent()) {
    engine::Vec3 local = cur->transform().LocalPosition();
    if (auto* slide = cur->GetComponent<engine::ui::TweenPosition>()) local = slide->to;
    p.x += local.x;
    p.y += local.y;
  }
  return p;
}

// The size is a parameter because a label is measured by its printed text and a sprite by its own
// size. The pivot is a fraction of that size: at 40 with size 100 and pivot 0.5 the box runs from
// -10 to 90.
Box BoxIn(engine::ui::UIRect& rect, engine::Vec2 size, engine::GameObject& frame) {
  const engine::Vec2 at = PositionIn(rect.gameObject(), frame);
  const float x0 = at.x - rect.pivot.x * size.x, y0 = at.y - rect.pivot.y * size.y;
  return {x0, y0, x0 + size.x, y0 + size.y};
}

std::string Lower(std::string s) {
  // Passing a negative char to tolower is undefined, so each byte of a non-ASCII string goes
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds just enough to measure text: a bare world with the interface system and one canvas,
// without an App. Each test places panel copies under that canvas, switches language with
// UseLanguage and then asks the labels themselves to update.
class PanelText : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InstallPrefs(engine::PrefStore::InMemory());
    ui_ = world_.AddSystem(std::make_unique<engine::ui::UISystem>());
    // The width check for labels without a frame uses the same 1920, so the two must change
    // together.
    ui_->SetScreenSize({1920, 1080});
    canvas_ = world_.CreateObject("UI Root")->AddComponent<engine::ui::Canvas>();
    world_.Frame(1.f / 60);
  }
  void TearDown() override {
    // GameLanguage is reset through static calls and outlives the fixture, so the last language
    // tried must not carry over into the next test.
    GameLanguage::Reset();
    engine::InstallPrefs(nullptr);
  }
  // Stores the choice before the reset. Labels already placed are not updated here; the caller
  // runs ChangeLanguage on each one before measuring it.
  void UseLanguage(const char* language) {
    engine::Prefs().SetString("Language", language);
    GameLanguage::Reset();
  }

  engine::World world_;
  engine::ui::UISystem* ui_ = nullptr;
  engine::ui::Canvas* canvas_ = nullptr;
};

// One copy of each panel serves all languages: its labels are translated in place, measured, and
// translated again on the next pass. Each label is first assigned a frame, then checked against
// that frame's edges, and last against the icons or buttons it could run into.
TEST_F(PanelText, EveryTranslatedLabelFitsItsButtonOrWindowInEveryLanguage) {
  const auto panels = engine::resources::ListFolder("UI");
  // Without a minimum count, an empty folder listing would let the loop run zero times and the
  // test pass with nothing measured.
  ASSERT_GE(panels.size(), 7u);
  for (const auto& path : panels) {
    engine::GameObject* tmpl = engine::templates::Load(world_, path);
    ASSERT_NE(tmpl, nullptr) << path;
    engine::GameObject* panel = world_.Instantiate(*tmpl, &canvas_->gameObject());
    panel->SetActive(true);
    for (const char* language : GameLanguage::kLanguages) {
      UseLanguage(language);
      for (auto* text : panel->GetComponentsInChildren<UITextLanguageUpdate>(true)) {
        text->ChangeLanguage();
        auto* label = text->gameObject().GetComponent<engine::ui::UILabel>();
        ASSERT_NE(label, nullptr) << text->gameObject().Path();
        const std::string where =
            path + ": " + text->gameObject().Path() + " in " + language + " (\"" + label->Text() + "\")";
        const engine::Vec2 size = label->PrintedSize();
        // Text with no width would pass the fit checks unnoticed, so a missing translation has to
        // stop the test here.
        ASSERT_GT(size.x, 0) << where << " is empty";

        // The frame it must stay in: its button, else its window, else the screen.
        engine::GameObject* button = nullptr;
        engine::GameObject* window = nullptr;
        // The walk starts at the parent and keeps the first match of each kind, so the nearest
        // button and the nearest window win. A window counts only with a sprite, because the
        // sprite's size supplies its bounds.
        for (engine::GameObject* up = text->gameObject().Parent(); up; up = up->Parent()) {
          if (!button && up->GetComponent<engine::ui::UIButton>()) button = up;
          if (!window && (up->Name() == "Window" || up->Name() == "Panel") &&
              up->GetComponent<engine::ui::UISprite>())
            window = up;
        }
        // A caption under a button (outside it) belongs to the window instead.
        if (button) {
          auto* sprite = button->GetComponent<engine::ui::UISprite>();
          // Measured in the button's own space, where the sprite spans -100 to 100 if it is 200
          // wide with a centred pivot. A label that overlaps the sprite even partly stays the
          // button's label and must then fit inside it completely.
          const Box inButton = BoxIn(*label, size, *button);
          if (sprite && !inButton.Overlaps(
                            {-sprite->size.x * sprite->pivot.x, -sprite->size.y * sprite->pivot.y,
                             sprite->size.x * (1 - sprite->pivot.x), sprite->size.y * (1 - sprite->pivot.y)}))
            button = nullptr;
        }
        // The label is measured again because its box depends on the frame chosen, and the caption
        // rule above may just have dropped the button.
        engine::GameObject* frame = button ? button : window ? window : panel;
        const Box box = BoxIn(*label, size, *frame);
        if (frame != panel) {
          auto* sprite = frame->GetComponent<engine::ui::UISprite>();
          const Box bounds{-sprite->size.x * sprite->pivot.x, -sprite->size.y * sprite->pivot.y,
                           sprite->size.x * (1 - sprite->pivot.x), sprite->size.y * (1 - sprite->pivot.y)};
          EXPECT_TRUE(box.Inside(bounds, kMargin))
              << where << " at " << box.Str() << " leaves " << frame->Name() << " " << bounds.Str();
        } else {
          // The panel root supplies no bounds, so only the printed width is tested: at most 1920 -
          // 24 = 1896 units, wherever the label stands.
          EXPECT_LE(size.x, 1920 - 2 * kMargin) << where << " is wider than the screen";
        }
        // A button's label leaves the button's icons alone.
        if (button) {
          for (auto* icon : button->GetComponentsInChildren<engine::ui::UISprite>(true)) {
            // The button's background sprite is in this list too, and the label is meant to lie on
            // it.
            if (&icon->gameObject() == button) continue;
            Box b = BoxIn(*icon, icon->size, *button);
            bool clear = !box.Overlaps(b);
            // A moving icon (a switch's knob) must leave the label free at one end of its move.
            if (auto* move = icon->gameObject().GetComponent<engine::ui::TweenPosition>(); move && !clear) {
              // BoxIn already placed the icon at the end of its move, so adding from minus to
              // carries it back to the start. With from -40 and to 40, dx is -80 and a box around
              // 40 moves to -40.
              const float dx = move->from.x - move->to.x, dy = move->from.y - move->to.y;
              clear = !box.Overlaps({b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy});
            }
            EXPECT_TRUE(clear) << where << " at " << box.Str() << " covers " << icon->gameObject().Name();
          }
        }
        // A label outside buttons runs into none of its window's buttons.
        if (!button && window) {
          // With no button chosen the frame was the window, so the label's box and these button
          // boxes share one space.
          for (auto* other : window->GetComponentsInChildren<engine::ui::UIButton>(true)) {
            auto* sprite = other->gameObject().GetComponent<engine::ui::UISprite>();
            if (!sprite) continue;
            const Box b = BoxIn(*sprite, sprite->size, *window);
            EXPECT_FALSE(box.Overlaps(b))
                << where << " at " << box.Str() << " runs into " << other->gameObject().Name();
          }
        }
      }
    }
    // Destroy alone is followed by a flush so that the old panel is gone before the next one is
    // placed under the same canvas.
    world_.Destroy(panel);
    world_.FlushDestroyed();
  }
}

// Caption and value share a row, so a long translation can push into the number. Each value is
// filled with a long sample, whose unit word is itself translated, and the gap between the two
// printed texts is measured.
TEST_F(PanelText, TheEndPanelLinesLeaveRoomForTheirNumbersInEveryLanguage) {
  engine::GameObject* tmpl = engine::templates::Load(world_, "UI/EndGame");
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* panel = world_.Instantiate(*tmpl, &canvas_->gameObject());
  engine::GameObject* grid = panel->Find("Panel/Lines/_GridEndGameTxt");
  ASSERT_NE(grid, nullptr);
  for (const char* language : GameLanguage::kLanguages) {
    UseLanguage(language);
    // The widest text each line shows after a long run.
    const std::map<std::string, std::string> samples = {
        {"LineDamage", "999999"},
        {"LineAir", "999999 (~88 " + GameLanguage::getText(textkeys::kSeconds) + ")"},
        {"LineFlip", "999999 (88.5 " + GameLanguage::getText(textkeys::kFlips) + ")"},
        {"LineBone", "999999 (88 " + GameLanguage::getText(textkeys::kTimes) + ")"},
        {"LineVehicle", "999999 (88 " + GameLanguage::getText(textkeys::kParts) + ")"},
        {"LineCoin", "99999"},
    };
    for (auto& row : grid->Children()) {
      // A row added to the panel needs a sample above; until it has one the test stops here,
      // before at() could throw.
      ASSERT_TRUE(samples.count(row->Name())) << row->Name();
      const std::string& sample = samples.at(row->Name());
      auto* caption = row->Find("Caption")->GetComponent<engine::ui::UILabel>();
      auto* value = row->Find("Value")->GetComponent<engine::ui::UILabel>();
      // Only the caption is translated through its component. The value gets finished text, as the
      // sample was already built in the current language.
      caption->gameObject().GetComponent<UITextLanguageUpdate>()->ChangeLanguage();
      value->SetText(sample);
      const Box c = BoxIn(*caption, caption->PrintedSize(), *row);
      const Box v = BoxIn(*value, value->PrintedSize(), *row);
      // At least 20 units must stay free between the texts, and exactly 20 is not enough: a
      // caption ending at 180 needs a value that starts beyond 200.
      EXPECT_LT(c.x1 + 20, v.x0) << Lower(language) << ": \"" << caption->Text() << "\" runs into \""
                                 << sample << "\" on " << row->Name();
    }
  }
}

}  // namespace
