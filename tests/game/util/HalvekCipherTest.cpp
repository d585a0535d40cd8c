// The cipher and the cipher text-file store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "game/util/Halvek.h"

using Corvane::Halvek;
using engine::LogCapture;
using engine::LogLevel;
using Status = Halvek::CipherStatus;

namespace {

// The pass phrase that content/Settings.json ships for the file store.
const std::string kPass = "%4827361&";

// Known answers, computed with the openssl command-line tool and not with the
// code under test. The key follows the derivation of the file format:
//   printf '%s' "$PASS" > b; repeat 99 times: openssl dgst -sha1 -binary b > t; mv t b
//   key = hex(sha1(b)) . first 24 hex digits of hex(sha1("1" . b))
//   printf '%s' "$TEXT" | openssl enc -aes-256-cbc -K "$key"
//       -iv 706c756d776f786b6123232323232323 -base64 -A   (one command line)
// Key for kPass: ee3323112cf9683b0aff57a5aadfb98e96151de98c8ba04210946b6a166a3b44
struct Known {
  std::string pass, plain, cipher;
};
const Known kKnown[] = {
    {kPass, "", "m4HcA/SiNEtaP9oFjDX/wA=="},
    {kPass, "Hello, world!", "VwSQH8/r+2mTOUrcGC0hWw=="},
    // 16 bytes: a whole block of padding follows.
    {kPass, "0123456789abcdef", "xGc/nijmoxPi0c+H6x19LKHv4WZoWgrO8F+AXFp28O0="},
    // Non-ASCII text: 2-, 3- and 4-byte UTF-8 sequences.
    {kPass, "Xin chào thế giới 🎉 {\"coin\":9999999}",
     "oEtiF3SZgW2n9JLBfHRY1eM8DoXJ/pqKsvNvg9qSYUAXRZcUgf5bN+dwW1Kjnjdi"},
    // A non-ASCII pass phrase (key 9e625fffa1f539ffb047bbbb418ba6735c94dbc5fb6eebe9d08e0b80eeffa603).
    {"Mật khẩu", "abc", "CxJDhpaNarXNDcxA80nICw=="},
};

std::string FilePath(const std::string& name) {
  return engine::paths::Join(engine::paths::DataDir(), name + ".txt");
}

class CipherFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(FilePath("cipher_test"));
    std::filesystem::remove(overridePath_);
    engine::settings::Reload();
  }
  void TearDown() override {
    std::filesystem::remove(FilePath("cipher_test"));
    std::filesystem::remove(overridePath_);
    engine::settings::Reload();
  }
  std::string overridePath_ = engine::paths::Join(engine::paths::DataDir(), "settings.json");
};

}  // namespace

TEST(HalvekCipher, MatchesKnownAnswersBothWays) {
  for (const auto& k : kKnown) {
    EXPECT_EQ(Halvek::Encrypt(k.plain, k.pass), k.cipher) << k.plain;
    auto back = Halvek::Decrypt(k.cipher, k.pass);
    EXPECT_EQ(back.status, Status::Ok) << k.plain;
    EXPECT_EQ(back.text, k.plain);
  }
}

TEST(HalvekCipher, RoundTripsAnyTextAndEmptyIsOnePaddedBlock) {
  EXPECT_EQ(Halvek::Encrypt("", kPass).size(), 24u);
  EXPECT_EQ(Halvek::Encrypt("", "other").size(), 24u);
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "Điểm số " + std::to_string(i) + " — ";
  for (const std::string& text : {std::string("ASCII only"), std::string("Ảnh đã có rồi!! 日本語 ©"),
                                  long_text, std::string("line\nbreaks\r\n\tand\0nul", 22)}) {
    std::string cipher = Halvek::Encrypt(text, kPass);
    EXPECT_EQ(cipher.find_first_of("\r\n"), std::string::npos);
    auto back = Halvek::Decrypt(cipher, kPass);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.text, text);
  }
}

TEST(HalvekCipher, UndecodableInputIsReportedNotReturnedAsText) {
  struct Case {
    std::string cipher;
    Status status;
  };
  const Case cases[] = {
      {"not base64!", Status::NotBase64},
      {"abc", Status::NotBase64},   // length not a multiple of 4
      {"A===", Status::NotBase64},  // too much padding
      {"AB=C", Status::NotBase64},  // padding inside
      {"Zm9v\x01", Status::NotBase64},
      {"", Status::CannotDecrypt},                          // no block at all
      {"AAAA", Status::CannotDecrypt},                      // 3 bytes, not a whole block
      {"AAAAAAAAAAAAAAAAAAAAAA==", Status::CannotDecrypt},  // 16 zero bytes: bad padding
      // Another pass phrase: here the padding fails.
      {"CxJDhpaNarXNDcxA80nICw==", Status::CannotDecrypt},
      // A block whose padding is valid but whose text is fifteen 0xFF bytes
      // (not UTF-8), as a wrong key sometimes gives. Made with
      //   printf '\xff' x15 '\x01' | openssl enc -aes-256-cbc -nopad -K <key of kPass> -iv <iv> -base64 -A
      {"Cn9r70kZrmeu7I60OERCCg==", Status::CannotDecrypt},
  };
  for (const auto& c : cases) {
    auto result = Halvek::Decrypt(c.cipher, kPass);
    EXPECT_EQ(result.status, c.status) << "\"" << c.cipher << "\"";
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.text.empty());
  }
  // Base64 line breaks and spaces are skipped, as common decoders do.
  auto wrapped = Halvek::Decrypt(" VwSQH8/r+2mT\r\nOUrcGC0hWw==\n", kPass);
  EXPECT_EQ(wrapped.status, Status::Ok);
  EXPECT_EQ(wrapped.text, "Hello, world!");
}

TEST_F(CipherFiles, WritesTheKnownCipherTextAndReadsItBack) {
  ASSERT_TRUE(Halvek::WriteString("cipher_test", "Hello, world!"));
  // The file holds exactly Encrypt(value, shipped pass phrase).
  EXPECT_EQ(engine::resources::ReadFile(FilePath("cipher_test")), "VwSQH8/r+2mTOUrcGC0hWw==");
  auto back = Halvek::ReadString("cipher_test");
  EXPECT_EQ(back.status, Status::Ok);
  EXPECT_EQ(back.text, "Hello, world!");

  // Replacing keeps only the new text.
  ASSERT_TRUE(Halvek::WriteString("cipher_test", "Xin chào"));
  EXPECT_EQ(Halvek::ReadString("cipher_test").text, "Xin chào");
}

TEST_F(CipherFiles, MissingDamagedAndForeignFilesAreReported) {
  LogCapture log;
  EXPECT_EQ(Halvek::ReadString("cipher_test").status, Status::Missing);
  EXPECT_EQ(log.Lines().size(), 0u);

  ASSERT_TRUE(engine::resources::WriteFileAtomic(FilePath("cipher_test"), "{ plain json }"));
  EXPECT_EQ(Halvek::ReadString("cipher_test").status, Status::NotBase64);
  EXPECT_TRUE(log.Has(LogLevel::Error, "cipher_test.txt is not Base64"));

  // Written under another pass phrase.
  ASSERT_TRUE(engine::resources::WriteFileAtomic(FilePath("cipher_test"), "CxJDhpaNarXNDcxA80nICw=="));
  EXPECT_EQ(Halvek::ReadString("cipher_test").status, Status::CannotDecrypt);
  EXPECT_TRUE(log.Has(LogLevel::Error, "cipher_test.txt does not decrypt"));
}

TEST_F(CipherFiles, RefusesNamesThatLeaveTheDataFolderAndNonUtf8Text) {
  LogCapture log;
  for (const std::string name : {"", ".", "..", "../escape", "/tmp/escape", "sub/file", "sub\\file"}) {
    EXPECT_FALSE(Halvek::WriteString(name, "x")) << name;
    EXPECT_EQ(Halvek::ReadString(name).status, Status::Refused) << name;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 14);
  EXPECT_FALSE(std::filesystem::exists(engine::paths::Join(engine::paths::DataDir(), "../escape.txt")));

  // Text that isn't well-formed UTF-8 would be written but never read back.
  for (const char* bad : {"\xff\xfe", "\xc0\xaf" /* overlong '/' */, "\xed\xa0\x80" /* surrogate */,
                          "\xf4\x90\x80\x80" /* past U+10FFFF */, "ok \xe1\xba" /* cut short */}) {
    EXPECT_FALSE(Halvek::WriteString("cipher_test", bad));
    EXPECT_FALSE(std::filesystem::exists(FilePath("cipher_test")));
  }
  EXPECT_TRUE(Halvek::WriteString("cipher_test", "\xf4\x8f\xbf\xbf \xef\xbf\xbd"));  // U+10FFFF, U+FFFD
}

TEST_F(CipherFiles, WithoutAPassPhraseNothingIsWrittenOrRead) {
  // The player's override removes the shipped pass phrase.
  ASSERT_TRUE(engine::resources::WriteFileAtomic(overridePath_, R"({"cipher": {"passPhrase": null}})"));
  engine::settings::Reload();
  LogCapture log;
  EXPECT_FALSE(Halvek::WriteString("cipher_test", "x"));
  EXPECT_FALSE(std::filesystem::exists(FilePath("cipher_test")));
  EXPECT_TRUE(log.Has(LogLevel::Error, "no pass phrase"));

  ASSERT_TRUE(engine::resources::WriteFileAtomic(FilePath("cipher_test"), "VwSQH8/r+2mTOUrcGC0hWw=="));
  EXPECT_EQ(Halvek::ReadString("cipher_test").status, Status::Refused);
}

TEST_F(CipherFiles, PassPhraseNeverReachesTheLog) {
  LogCapture log;
  (void)Halvek::WriteString("cipher_test", "x");
  (void)Halvek::ReadString("cipher_test");
  ASSERT_TRUE(engine::resources::WriteFileAtomic(FilePath("cipher_test"), "garbage!"));
  (void)Halvek::ReadString("cipher_test");
  ASSERT_TRUE(engine::resources::WriteFileAtomic(FilePath("cipher_test"), "AAAAAAAAAAAAAAAAAAAAAA=="));
  (void)Halvek::ReadString("cipher_test");
  // A damaged override file right after the pass phrase.
  ASSERT_TRUE(
      engine::resources::WriteFileAtomic(overridePath_, R"({"cipher": {"passPhrase": "%4827361&" oops)"));
  engine::settings::Reload();
  EXPECT_TRUE(log.Has(LogLevel::Error, "settings.json is not valid JSON"));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(kPass), std::string::npos) << line.text;
}
