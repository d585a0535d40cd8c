// The image cache in the data folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/render/ImageCodec.h"
#include "game/util/Halvek.h"

namespace fs = std::filesystem;
using Corvane::Halvek;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Left half red, right half blue.
Halvek::Image TwoColours(int w, int h) {
  // Four bytes a pixel, row after row without padding: 64 x 32 gives 8192 bytes, and that exact
  // size is what makes the image valid for a save.
  Halvek::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows come one after another, so in a 64 wide image the pixel (8, 16) starts at byte (16 *
      // 64 + 8) * 4 = 4128.
      std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * w + x) * 4)];
      // Integer division puts the edge at column 32 of a 64 wide image: columns 0 to 31 are red,
      // 32 to 63 blue.
      bool left = x < w / 2;
      p[0] = left ? 255 : 0;
      p[1] = 0;
      p[2] = left ? 0 : 255;
      p[3] = 255;
    }
  return image;
}

// Gives each test a cache folder that doesn't exist yet and removes it again afterwards, so no
// test sees images another one saved. The tests build paths from folder_ themselves to compare
// them with what Halvek reports.
class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder's name comes from the settings, so they are read again in case an earlier test
    // left another product name in memory.
    engine::settings::Reload();
    fs::remove_all(folder_);
  }
  // remove_all accepts a missing folder, and if the folder is itself a link it deletes the link
  // and not what the link points to.
  void TearDown() override { fs::remove_all(folder_); }
  // The folder is named after the product (app.productName in Settings.json).
  fs::path folder_ = fs::path(engine::paths::DataDir()) / "Tumblewreck";
};

}  // namespace

TEST_F(ImageCache, SavesAJpegOnceCreatingTheFolder) {
  LogCapture log;
  EXPECT_FALSE(Halvek::isExistsTextureFile("icon.jpg"));
  // The path is given even though neither the file nor its folder exists yet; only a refused name
  // or a link gives an empty one.
  EXPECT_EQ(Halvek::GetPathTextureFile("icon.jpg"), (folder_ / "icon.jpg").string());

  // Asserted, because everything below reads the saved file.
  ASSERT_TRUE(Halvek::SaveTextureFile("icon.jpg", TwoColours(64, 32)));
  // Normal work is logged at info level, never as an error.
  EXPECT_TRUE(log.Has(LogLevel::Info, "creating the folder Tumblewreck (chưa có thư mục Tumblewreck)"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "saving icon.jpg (Ảnh icon.jpg chưa có!!)"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(Halvek::isExistsTextureFile("icon.jpg"));

  // It is a JPEG with the image's size and (lossily) its colours.
  std::string path = Halvek::GetPathTextureFile("icon.jpg");
  {
    // The array starts as zeros, so an empty or unreadable file fails the check as well. FF D8 FF
    // is how a JPEG stream begins.
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[3] = {};
    in.read(reinterpret_cast<char*>(magic), 3);
    EXPECT_TRUE(magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF);
  }
  std::string error;
  auto loaded = engine::image::DecodeFile(path, &error);
  // The lines below dereference the result, so a failed decode has to end the test here.
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->width, 64);
  EXPECT_EQ(loaded->height, 32);
  // Both sample points lie 24 pixels from the colour edge at column 32, where JPEG blurs the two
  // colours together. The limits 200 and 60 leave room for the loss elsewhere.
  EXPECT_GT(loaded->At(8, 16).r, 200);
  EXPECT_LT(loaded->At(8, 16).b, 60);
  EXPECT_LT(loaded->At(56, 16).r, 60);
  EXPECT_GT(loaded->At(56, 16).b, 200);

  // A second save keeps the first file.
  log.Clear();
  // Taken before the second save. That save offers an 8 x 8 image instead of 64 x 32, so an
  // overwrite would show in the size as well as in the time.
  auto before = fs::last_write_time(path);
  auto size = fs::file_size(path);
  // False here means that nothing was written, not that something failed, which is why the line it
  // logs is at info level.
  EXPECT_FALSE(Halvek::SaveTextureFile("icon.jpg", TwoColours(8, 8)));
  EXPECT_TRUE(log.Has(LogLevel::Info, "icon.jpg is cached already (Ảnh icon.jpg đã có rồi!!)"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(fs::file_size(path), size);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left";
}

// Links planted in the cache folder (or as the folder) are never followed:
// each operation refuses them with an error line and the file outside stays.
TEST_F(ImageCache, PlantedLinksAreRefusedByEveryOperation) {
  // Lies beside the cache folder in the data folder, so a link from the cache to it leaves the
  // cache.
  const fs::path outside = fs::path(engine::paths::DataDir()) / "image-cache-outside";
  fs::remove_all(outside);
  fs::create_directories(outside);
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // link to it is used.
  std::ofstream(outside / "victim") << "precious";
  fs::create_directories(folder_);
  ASSERT_TRUE(Halvek::SaveTextureFile("real.jpg", TwoColours(8, 8)));
  fs::create_symlink(outside / "victim", folder_ / "link.jpg");
  // A save of new.jpg that wrote through this name would overwrite the victim file.
  fs::create_symlink(outside / "victim", folder_ / "new.jpg.tmp");  // the old fixed temporary name
  {
    // Opened after the setup, so the count below covers just the five calls of this block.
    LogCapture log;
    EXPECT_FALSE(Halvek::isExistsTextureFile("link.jpg"));
    EXPECT_EQ(Halvek::GetPathTextureFile("link.jpg"), "");
    EXPECT_FALSE(Halvek::SaveTextureFile("link.jpg", TwoColours(8, 8)));
    EXPECT_FALSE(Halvek::RenameFile("link.jpg", "moved.jpg"));
    // A link is refused as the target of a rename too, even when the source is a real image.
    EXPECT_FALSE(Halvek::RenameFile("real.jpg", "link.jpg"));
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_TRUE(log.Has(LogLevel::Error, "is a symbolic link; refused"));
  }
  EXPECT_TRUE(Halvek::SaveTextureFile("new.jpg", TwoColours(8, 8)));
  // symlink_status looks at the entry itself. Plain status would follow a link and report the
  // regular file behind it.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "new.jpg")));
  EXPECT_TRUE(Halvek::isExistsTextureFile("real.jpg"));

  // The folder itself replaced by a link.
  fs::remove_all(folder_);
  // The link can only be made once the real folder is gone, since it takes the same name.
  fs::create_directory_symlink(outside, folder_);
  {
    LogCapture log;
    EXPECT_FALSE(Halvek::SaveTextureFile("x.jpg", TwoColours(8, 8)));
    // The victim file can be reached through the linked folder, so a lookup that followed the link
    // would answer true.
    EXPECT_FALSE(Halvek::isExistsTextureFile("victim"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
  }
  // Deletes the link alone; the folder it points to stays for the checks below.
  fs::remove(folder_);
  std::string victim;
  std::getline(std::ifstream(outside / "victim"), victim);
  EXPECT_EQ(victim, "precious");
  EXPECT_FALSE(fs::exists(outside / "x.jpg"));
  // This folder is not inside folder_, so TearDown would leave it behind.
  fs::remove_all(outside);
}

// The product name names the folder; a name from the (player-writable)
// settings that is not a plain name can't move the cache elsewhere.
TEST_F(ImageCache, AProductNameThatIsNotAPlainNameFallsBack) {
  const fs::path overridePath = fs::path(engine::paths::DataDir()) / "settings.json";
  // Where the first name of the loop would lead if it were simply joined to the data folder.
  const fs::path escaped = fs::path(engine::paths::DataDir()).parent_path().parent_path() / "escaped";
  // One name climbs out, one is absolute (joining an absolute path with fs::path drops the left
  // side), one is empty and one is the parent folder.
  for (const char* name : {"../../escaped", "/tmp/escaped", "", ".."}) {
    SCOPED_TRACE(name);
    // Opening the stream truncates the file, so each round replaces the settings of the last. It
    // is closed before Reload reads it.
    std::ofstream(overridePath) << R"({"app": {"productName": ")" << name << R"("}})";
    engine::settings::Reload();
    LogCapture log;
    ASSERT_TRUE(Halvek::SaveTextureFile("p.jpg", TwoColours(8, 8)));
    // A bad name doesn't stop the cache: the error is logged and the image still lands in the
    // usual folder.
    EXPECT_TRUE(log.Has(LogLevel::Error, "is not a plain folder name"));
    EXPECT_TRUE(fs::exists(folder_ / "p.jpg"));
    // Without this the next round's save would find p.jpg cached already and return false.
    fs::remove(folder_ / "p.jpg");
  }
  // The file goes first and the reload follows, otherwise the last bad name would stay in force
  // for later tests.
  fs::remove(overridePath);
  engine::settings::Reload();
  EXPECT_FALSE(fs::exists(escaped));
  EXPECT_FALSE(fs::exists("/tmp/escaped"));
}

// Each refused image logs one error line and leaves no file under its name.
TEST_F(ImageCache, RefusesImagesWithoutValidPixels) {
  LogCapture log;
  Halvek::Image shortData = TwoColours(4, 4);
  // A 4 x 4 image needs 64 bytes; this leaves 63.
  shortData.rgba.pop_back();
  EXPECT_FALSE(Halvek::SaveTextureFile("a.jpg", shortData));
  EXPECT_FALSE(Halvek::SaveTextureFile("b.jpg", Halvek::Image{}));
  // Two negative sides multiply to a positive size, -4 * -4 * 4 = 64, which matches the buffer.
  // Only a check of each side catches it.
  EXPECT_FALSE(Halvek::SaveTextureFile("c.jpg", Halvek::Image{-4, -4, std::vector<std::uint8_t>(64)}));
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_FALSE(Halvek::isExistsTextureFile("a.jpg"));
}

TEST_F(ImageCache, RenamesWithinTheFolderWithoutOverwriting) {
  ASSERT_TRUE(Halvek::SaveTextureFile("a.jpg", TwoColours(8, 8)));
  ASSERT_TRUE(Halvek::SaveTextureFile("b.jpg", TwoColours(16, 8)));
  // Kept to recognise the image after its move, since the name alone wouldn't show which file it
  // is.
  auto sizeA = fs::file_size(folder_ / "a.jpg");

  LogCapture log;
  // The target is taken, so nothing moves: the source must still be there afterwards.
  EXPECT_FALSE(Halvek::RenameFile("a.jpg", "b.jpg"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "already exists"));
  EXPECT_TRUE(Halvek::isExistsTextureFile("a.jpg"));

  EXPECT_TRUE(Halvek::RenameFile("a.jpg", "c.jpg"));
  EXPECT_FALSE(Halvek::isExistsTextureFile("a.jpg"));
  EXPECT_EQ(fs::file_size(folder_ / "c.jpg"), sizeA);

  // A missing source fails without creating the target.
  EXPECT_FALSE(Halvek::RenameFile("missing.jpg", "d.jpg"));
  EXPECT_FALSE(Halvek::isExistsTextureFile("d.jpg"));
}

TEST_F(ImageCache, RefusesNamesThatLeaveTheFolder) {
  // A real image, so that the renames from it below can fail only because of the new name.
  ASSERT_TRUE(Halvek::SaveTextureFile("inside.jpg", TwoColours(8, 8)));
  const fs::path outside = fs::path(engine::paths::DataDir()) / "outside.jpg";
  // A name with a separator is refused even if it would stay inside, as sub/x.jpg would, and a
  // backslash counts as one. The last entry gives its length, 24, to keep the zero byte in the
  // string; without it the constructor would stop there and yield the harmless looking x.jpg.
  const std::string bad[] = {"",
                             ".",
                             "..",
                             "../outside.jpg",
                             outside.string(),
                             "sub/x.jpg",
                             "..\\outside.jpg",
                             std::string("x.jpg\0/../../outside.jpg", 24)};
  for (const std::string& name : bad) {
    LogCapture log;
    EXPECT_FALSE(Halvek::SaveTextureFile(name, TwoColours(8, 8))) << name;
    EXPECT_FALSE(Halvek::RenameFile("inside.jpg", name)) << name;
    EXPECT_FALSE(Halvek::RenameFile(name, "renamed.jpg")) << name;
    EXPECT_FALSE(Halvek::isExistsTextureFile(name)) << name;
    EXPECT_EQ(Halvek::GetPathTextureFile(name), "") << name;
    // One error line for each of the five calls above; the log is new in each round, so the counts
    // don't add up across names.
    EXPECT_EQ(log.Count(LogLevel::Error), 5) << name;
    EXPECT_TRUE(log.Has(LogLevel::Error, "refused file name")) << name;
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(Halvek::isExistsTextureFile("inside.jpg"));
  EXPECT_FALSE(Halvek::isExistsTextureFile("renamed.jpg"));
  // Only the saved image is in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1);
}
