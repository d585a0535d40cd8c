// The cipher text-file store: AES-256-CBC over UTF-8 text, Base64 outside.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "game/util/Halvek.h"
#include "game/util/HalvekFileName.h"

namespace Corvane {
namespace {

using Bytes = std::vector<unsigned char>;
using Key = std::array<unsigned char, Halvek::keysize / 8>;

// PBKDF1 with SHA-1, 100 iterations, no salt, stretched to 32 bytes the way
// the file format has always done it: B is SHA-1 applied 99 times to the pass
// phrase; the key is SHA-1(B) followed by the first 12 bytes of
// SHA-1("1" || B).
Key DeriveKey(const std::string& passPhrase) {
  unsigned char b[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(passPhrase.data()), passPhrase.size(), b);
  for (int i = 1; i < 99; ++i) SHA1(b, sizeof b, b);

  Key key{};
  unsigned char first[SHA_DIGEST_LENGTH];
  SHA1(b, sizeof b, first);
  unsigned char prefixed[1 + SHA_DIGEST_LENGTH];
  prefixed[0] = '1';
  std::memcpy(prefixed + 1, b, sizeof b);
  unsigned char second[SHA_DIGEST_LENGTH];
  SHA1(prefixed, sizeof prefixed, second);

  std::memcpy(key.data(), first, SHA_DIGEST_LENGTH);
  std::memcpy(key.data() + SHA_DIGEST_LENGTH, second, key.size() - SHA_DIGEST_LENGTH);
  OPENSSL_cleanse(b, sizeof b);
  OPENSSL_cleanse(prefixed, sizeof prefixed);
  return key;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// AES-256-CBC with PKCS#7 padding (OpenSSL's default). nullopt when the
// input doesn't decrypt (bad length or bad padding).
std::optional<Bytes> RunCipher(bool encrypt, const unsigned char* in, std::size_t size,
                               const std::string& passPhrase) {
  // OpenSSL counts in int; a block of slack for the padding.
  if (size > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
  Key key = DeriveKey(passPhrase);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  Bytes out(size + 16);
  int n1 = 0, n2 = 0;
  bool ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(),
                              Halvek::initVectorBytes.data(), encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), out.data(), &n1, in, static_cast<int>(size)) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return std::nullopt;
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

std::string ToBase64(const Bytes& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict standard Base64: whitespace is skipped, otherwise only the alphabet,
// a length that is a multiple of 4, and at most two "=" at the very end.
// (OpenSSL's block decoder alone is lenient about all of these.)
std::optional<Bytes> FromBase64(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i < clean.size() - padding; ++i) {
    if (!IsBase64Char(clean[i])) return std::nullopt;
  }
  if (clean.empty()) return Bytes{};
  Bytes out(clean.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0 || static_cast<std::size_t>(n) < padding) return std::nullopt;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const unsigned char* s, std::size_t size) {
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
      return false;
    }
    if (size - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string CipherFilePath(const std::string& nameFile) {
  return engine::paths::Join(engine::paths::DataDir(), nameFile + ".txt");
}

// The file store's pass phrase comes from the build settings; it's never
// logged. Empty when the setting is missing.
std::string FilePassPhrase() { return engine::settings::GetString(Halvek::kPassPhraseSetting, ""); }

}  // namespace

std::string Halvek::Encrypt(const std::string& plainText, const std::string& passPhrase) {
  auto cipher =
      RunCipher(true, reinterpret_cast<const unsigned char*>(plainText.data()), plainText.size(), passPhrase);
  // Encryption of any input with a valid key can't fail; an allocation
  // failure inside OpenSSL is the only way here.
  if (!cipher) {
    engine::Log::Error("Encrypt: the cipher failed");
    return {};
  }
  return ToBase64(*cipher);
}

Halvek::CipherResult Halvek::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
  auto bytes = FromBase64(cipherText);
  if (!bytes) return {CipherStatus::NotBase64, {}};
  auto plain = RunCipher(false, bytes->data(), bytes->size(), passPhrase);
  if (!plain || !IsValidUtf8(plain->data(), plain->size())) return {CipherStatus::CannotDecrypt, {}};
  return {CipherStatus::Ok, std::string(plain->begin(), plain->end())};
}

bool Halvek::WriteString(const std::string& nameFile, const std::string& valueReplace) {
  if (!detail::CheckPlainFileName(nameFile, "WriteString")) return false;
  if (!IsValidUtf8(reinterpret_cast<const unsigned char*>(valueReplace.data()), valueReplace.size())) {
    engine::Log::Error(engine::Cat("WriteString: the text for \"", nameFile, "\" is not UTF-8; not written"));
    return false;
  }
  std::string passPhrase = FilePassPhrase();
  if (passPhrase.empty()) {
    engine::Log::Error(
        engine::Cat("WriteString: no pass phrase set (", kPassPhraseSetting, "); not written"));
    return false;
  }
  return engine::resources::WriteFileAtomic(CipherFilePath(nameFile), Encrypt(valueReplace, passPhrase));
}

Halvek::CipherResult Halvek::ReadString(const std::string& nameFile) {
  if (!detail::CheckPlainFileName(nameFile, "ReadString")) return {CipherStatus::Refused, {}};
  std::string path = CipherFilePath(nameFile);
  std::error_code ec;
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
