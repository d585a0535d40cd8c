// Text sized from font metrics must come out exactly as large as its
// rendering, and labels must measure for layout without rendering.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UIFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/ui/TextRasterizer.h"

namespace engine::ui {
namespace {

using testing::UIScene;

// Compares the size computed from font metrics with the size of real renderings, then checks when
// labels render and how often font files are read. Measure reports whether it could size a text
// without rendering it, and Render returns a surface that the caller must free. The rasterizer is
// one shared instance, so a render count is compared with its value at the start of the test.
// Labels use both paths: unwrapped text is laid out from its measured size, while wrapped text has
// to be rendered before its size is known.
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
          // Starting at -1 exposes a Measure that returns true without writing its results.
          int w = -1, h = -1;
          ASSERT_TRUE(text.Measure(t, style, w, h));
          SDL_Surface* s = text.Render(t, style);
          // No surface comes back when there is nothing to draw, and the measured size must then
          // be 0 by 0.
          EXPECT_EQ(w, s ? s->w : 0);
          EXPECT_EQ(h, s ? s->h : 0);
          if (s) SDL_FreeSurface(s);
          ++checked;
        }
  // 5 sizes * 3 outlines * 3 alignments * 20 texts. A new entry in any of these lists changes the
  // number.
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
      // A new text on every frame forces a new layout each time, ending with "Score 2073".
      label->SetText("Score " + std::to_string(1000 + i * 37));
      s.Frame();
    }
    // Kept for comparison with the drawn label below, which shows the same final text in the same
    // style.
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
    // More than one and a half font sizes high, so the text really did wrap.
    EXPECT_GT(note->size.y, note->fontSize * 1.5f);
  }
  // This scene has a renderer, so its labels are drawn as well as laid out.
  UIScene s;
  ASSERT_TRUE(s.renderer);
  auto* label = s.Add("Score", {0, 0})->AddComponent<UILabel>();
  label->fontSize = 48;
  label->outlineWidth = 3;
  label->SetText("Score " + std::to_string(1000 + 29 * 37));
  s.Frame();
  EXPECT_EQ(label->RenderCount(), 1);
  EXPECT_EQ(label->size, laidOut) << "the same size with and without its pixels";
  // Unchanged text must be drawn again from the existing rendering.
  s.Frames(10);
  EXPECT_EQ(label->RenderCount(), 1);
}

TEST(TextFonts, AFontFileIsReadOnceForEverySizeAndAMissingOneIsOneErrorLine) {
  namespace fs = std::filesystem;
  auto& text = TextRasterizer::Instance();
  const fs::path dir = fs::path(paths::DataDir()) / "text-fonts";
  fs::create_directories(dir);
  const fs::path copy = dir / "Copy.ttf";
  // A private copy can be deleted later without touching the default font. Overwriting keeps a
  // copy left by an aborted run from making this throw.
  fs::copy_file(TextRasterizer::DefaultFontPath(), copy, fs::copy_options::overwrite_existing);
  TextStyle style;
  style.font = copy.string();
  style.pixelSize = 21;
  // Must come before the file is removed, because this first use is what reads it.
  SDL_Surface* first = text.Render("Abc", style);
  ASSERT_NE(first, nullptr);
  SDL_FreeSurface(first);
  // Sizes and outlines opened after the file is gone come from its bytes.
  fs::remove(copy);
  LogCapture log;
  // None of these four combinations matches the 21-pixel style without outline used above, so each
  // has to be opened after the file has gone.
  for (int px : {17, 40})
    for (int outline : {0, 2}) {
      SCOPED_TRACE(::testing::Message() << px << " px, outline " << outline);
      style.pixelSize = px;
      style.outlinePixels = outline;
      int w = 0, h = 0;
      ASSERT_TRUE(text.Measure("Größe 42", style, w, h));
      SDL_Surface* s = text.Render("Größe 42", style);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(w, s->w);
      EXPECT_EQ(h, s->h);
      SDL_FreeSurface(s);
    }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  TextStyle missing;
  missing.font = (dir / "Missing.ttf").string();
  for (int px : {20, 30}) {
    missing.pixelSize = px;
    EXPECT_EQ(text.Render("x", missing), nullptr);
    int w = -1, h = -1;
    // A missing font still counts as measured, with size 0 by 0, so layout treats the text as
    // empty and does not ask for a rendering.
    EXPECT_TRUE(text.Measure("x", missing, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  // The capture has been running since the file was removed, so the two sizes, each rendered and
  // measured, share this single line.
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one line per font, not per size or text";
  EXPECT_TRUE(log.Has(LogLevel::Error, "Missing.ttf"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::ui
