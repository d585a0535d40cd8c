// The cipher text-file store: AES-256-CBC over UTF-8 text, Base64 outside.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>

#include "engine/core/Crypto.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "game/util/Halvek.h"
#include "game/util/HalvekFileName.h"

namespace Corvane {
namespace {

namespace crypto = engine::crypto;
using Bytes = crypto::Bytes;

// PBKDF1 with SHA-1, 100 iterations, no salt, stretched to 32 bytes the way
// the file format has always done it: B is SHA-1 applied 99 times to the pass
// phrase; the key is SHA-1(B) followed by the first 12 bytes of
// SHA-1("1" || B).
crypto::Aes256Key DeriveKey(const std::string& passPhrase) {
  // The key type and the declared key size must agree, since the copies below fill the key from
  // two 20-byte digests.
  static_assert(Halvek::keysize / 8 == std::tuple_size_v<crypto::Aes256Key>);
  crypto::Sha1Digest b = crypto::Sha1(passPhrase);
  // With the hash above this makes 1 + 98 = 99 rounds; the hundredth is the one that gives
  // `first`. Another count gives another key, and files already written would no longer decrypt.
  for (int i = 1; i < 99; ++i) b = crypto::Sha1(b);

  crypto::Sha1Digest first = crypto::Sha1(b);
  std::array<std::uint8_t, 1 + 20> prefixed{};
  // The character '1', byte 0x31, and not the number 1.
  prefixed[0] = '1';
  std::memcpy(prefixed.data() + 1, b.data(), b.size());
  crypto::Sha1Digest second = crypto::Sha1(prefixed);

  crypto::Aes256Key key{};
  std::memcpy(key.data(), first.data(), first.size());
  // 32 - 20 = 12 bytes are taken here; the last 8 of `second` go unused.
  std::memcpy(key.data() + first.size(), second.data(), key.size() - first.size());
  // `b` alone is enough to rebuild the key, so the working buffers are wiped along with it. The
  // returned key is the caller's to wipe.
  crypto::Cleanse(b.data(), b.size());
  crypto::Cleanse(prefixed.data(), prefixed.size());
  crypto::Cleanse(first.data(), first.size());
  crypto::Cleanse(second.data(), second.size());
  return key;
}

// Both directions derive the key and the vector here, so they can't drift apart. A failure of the
// cipher comes back as an empty optional.
std::optional<Bytes> RunCipher(bool encrypt, std::span<const std::uint8_t> in,
                               const std::string& passPhrase) {
  crypto::Aes256Key key = DeriveKey(passPhrase);
  crypto::AesBlock iv;
  // Decryption has to start from the vector used to encrypt: in CBC another one garbles the first
  // 16 bytes. std::copy checks no bounds, so initVectorBytes must not be longer than a block.
  std::copy(Halvek::initVectorBytes.begin(), Halvek::initVectorBytes.end(), iv.begin());
  auto out = encrypt ? crypto::AesCbcEncrypt(key, iv, in) : crypto::AesCbcDecrypt(key, iv, in);
  crypto::Cleanse(key.data(), key.size());
  return out;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const unsigned char* s, std::size_t size) {
  // The high bits of the lead byte give the length, and each following byte adds six bits. For E2
  // 82 AC, len is 3 and cp goes 0x2, 0x82, 0x20AC. An empty text is valid.
  std::size_t i = 0;
  while (i < size) {
    unsigned char c = s[i];
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up can't begin a character.
      return false;
    }
    // A character cut off by the end of the text; this also keeps the loop below inside the
    // buffer.
    if (size - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by len. C0 AF decodes to 0x2F, which is below the 0x80 that two bytes must
    // reach, so it's refused as overlong.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// Joins the name as it stands, so callers pass it through CheckPlainFileName first.
std::string CipherFilePath(const std::string& nameFile) {
  return engine::paths::Join(engine::paths::DataDir(), nameFile + ".txt");
}

// The file store's pass phrase comes from the build settings; it's never
// logged. Empty when the setting is missing.
std::string FilePassPhrase() { return engine::settings::GetString(Halvek::kPassPhraseSetting, ""); }

}  // namespace

// Takes any bytes, but Decrypt turns away a result that isn't UTF-8; that is why WriteString tests
// the text beforehand.
std::string Halvek::Encrypt(const std::string& plainText, const std::string& passPhrase) {
  auto cipher = RunCipher(
      true, std::span(reinterpret_cast<const std::uint8_t*>(plainText.data()), plainText.size()), passPhrase);
  // Encryption of any input with a valid key can't fail; an allocation
  // failure inside OpenSSL is the only way here.
  if (!cipher) {
    engine::Log::Error("Encrypt: the cipher failed");
    return {};
  }
  return crypto::Base64Encode(*cipher);
}

Halvek::CipherResult Halvek::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
  auto bytes = crypto::Base64Decode(cipherText);
  if (!bytes) return {CipherStatus::NotBase64, {}};
  auto plain = RunCipher(false, *bytes, passPhrase);
  // A wrong pass phrase doesn't always make the cipher fail; now and then it yields random bytes,
  // which the UTF-8 test mostly catches.
  if (!plain || !IsValidUtf8(plain->data(), plain->size())) return {CipherStatus::CannotDecrypt, {}};
  return {CipherStatus::Ok, std::string(plain->begin(), plain->end())};
}

// The name, the text and the pass phrase are checked before the disk is touched, so a refusal
// leaves an earlier file as it was.
bool Halvek::WriteString(const std::string& nameFile, const std::string& valueReplace) {
  if (!detail::CheckPlainFileName(nameFile, "WriteString")) return false;
  if (!IsValidUtf8(reinterpret_cast<const unsigned char*>(valueReplace.data()), valueReplace.size())) {
    engine::Log::Error(engine::Cat("WriteString: the text for \"", nameFile, "\" is not UTF-8; not written"));
    return false;
  }
  std::string passPhrase = FilePassPhrase();
  // An empty phrase would still derive a key, so it has to be stopped here.
  if (passPhrase.empty()) {
    engine::Log::Error(
        engine::Cat("WriteString: no pass phrase set (", kPassPhraseSetting, "); not written"));
    return false;
  }
  return engine::resources::WriteFileAtomic(CipherFilePath(nameFile), Encrypt(valueReplace, passPhrase));
}

// A missing file is reported by status alone, without a log line, and before the pass phrase is
// looked up. The other failures are logged, and their result carries no text.
Halvek::CipherResult Halvek::ReadString(const std::string& nameFile) {
  if (!detail::CheckPlainFileName(nameFile, "ReadString")) return {CipherStatus::Refused, {}};
  std::string path = CipherFilePath(nameFile);
  std::error_code ec;
  // With `ec` the test doesn't throw; a lookup that fails counts as Missing too.
  if (!std::filesystem::exists(path, ec)) return {CipherStatus::Missing, {}};
  auto text = engine::resources::ReadFile(path);
  if (!text) {
    engine::Log::Error(engine::Cat("ReadString: cannot read ", path));
    return {CipherStatus::Refused, {}};
  }
  std::string passPhrase = FilePassPhrase();
  if (passPhrase.empty()) {
    engine::Log::Error(engine::Cat("ReadString: no pass phrase set (", kPassPhraseSetting, "); not read"));
    return {CipherStatus::Refused, {}};
  }
  CipherResult result = Decrypt(*text, passPhrase);
  if (result.status == CipherStatus::NotBase64) {
    engine::Log::Error(engine::Cat("ReadString: ", path, " is not Base64 text"));
  } else if (result.status == CipherStatus::CannotDecrypt) {
    engine::Log::Error(
        engine::Cat("ReadString: ", path, " does not decrypt (damaged, or another pass phrase)"));
  }
  return result;
}

}  // namespace Corvane
