// Text sized from font metrics must come out exactly as large as its
// rendering, and labels must measure for layout without rendering.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "UIFixture.h"
#include "engine/ui/TextRasterizer.h"

namespace engine::ui {
namespace {

using testing::UIScene;

TEST(TextMeasure, MeasuredSizeIsTheRenderedSizeForEveryKindOfText) {
  const std::string texts[] = {"1200",
                               "Score 1000 - bone breaks x2",
                               "Привет, мир",
                               "Ñandú élan çà",
                               " ",
                               "  lead",
                               "trail  ",
                               "a\nb",
                               "a\n",
                               "\na",
                               "a\n\nb",
                               "line one\nlonger line two\nx",
                               "\n",
                               "\n\n",
                               "a\r\nb",
                               "x\n \n",
                               "tab\there",
                               "ÆØÅ\n",
                               "Weiter\n  zurück",
                               "100% — ok"};
  auto& text = TextRasterizer::Instance();
  int checked = 0;
  for (int px : {9, 20, 33, 56, 90})
    for (int outline : {0, 1, 4})
      for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right})
        for (const std::string& t : texts) {
          SCOPED_TRACE(::testing::Message() << "[" << t << "] " << px << " px, outline " << outline);
          TextStyle style;
          style.pixelSize = px;
          style.outlinePixels = outline;
          style.align = align;
          int w = -1, h = -1;
          ASSERT_TRUE(text.Measure(t, style, w, h));
          SDL_Surface* s = text.Render(t, style);
          EXPECT_EQ(w, s ? s->w : 0);
          EXPECT_EQ(h, s ? s->h : 0);
          if (s) SDL_FreeSurface(s);
          ++checked;
        }
  EXPECT_EQ(checked, 900);
  // Only text that wraps at a width needs its rendering to be sized.
  TextStyle wrapped;
  wrapped.wrapPixels = 200;
  int w = 0, h = 0;
  EXPECT_FALSE(text.Measure("wraps at a width", wrapped, w, h));
  EXPECT_TRUE(text.Measure("", TextStyle{}, w, h));
  EXPECT_EQ(w, 0);
}

TEST(TextMeasure, LabelsAreMeasuredForLayoutAndRenderedOnlyWhenDrawn) {
  const auto rendersAtStart = TextRasterizer::Instance().RenderCount();
  Vec2 laidOut;
  {
    UIScene s(false);  // no renderer: laid out, never drawn
    auto* label = s.Add("Score", {0, 0})->AddComponent<UILabel>();
    label->fontSize = 48;
    label->outlineWidth = 3;
    for (int i = 0; i < 30; ++i) {
      label->SetText("Score " + std::to_string(1000 + i * 37));
      s.Frame();
    }
    laidOut = label->size;
    EXPECT_GT(laidOut.x, 100);
    EXPECT_EQ(label->RenderCount(), 0);
    EXPECT_EQ(TextRasterizer::Instance().RenderCount(), rendersAtStart);
    // A wrapped label is rendered to be sized, once per text.
    auto* note = s.Add("Note", {0, -200})->AddComponent<UILabel>();
    note->wrapWidth = 300;
    note->SetText("a longer sentence that has to wrap onto a second line");
    s.Frames(3);
    EXPECT_EQ(note->RenderCount(), 1);
    EXPECT_GT(note->size.y, note->fontSize * 1.5f);
  }
  UIScene s;
  ASSERT_TRUE(s.renderer);
  auto* label = s.Add("Score", {0, 0})->AddComponent<UILabel>();
  label->fontSize = 48;
  label->outlineWidth = 3;
  label->SetText("Score " + std::to_string(1000 + 29 * 37));
  s.Frame();
  EXPECT_EQ(label->RenderCount(), 1);
  EXPECT_EQ(label->size, laidOut) << "the same size with and without its pixels";
  s.Frames(10);
  EXPECT_EQ(label->RenderCount(), 1);
}

}  // namespace
}  // namespace engine::ui
