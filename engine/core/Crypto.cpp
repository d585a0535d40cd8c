#include "engine/core/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <climits>
#include <memory>

namespace engine::crypto {
namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<Bytes> RunCipher(bool encrypt, const Aes256Key& key, const AesBlock& iv,
                               std::span<const std::uint8_t> in) {
  // OpenSSL counts in int; a block of slack for the padding.
  if (in.size() > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  Bytes out(in.size() + 16);
  int n1 = 0, n2 = 0;
  bool ok =
      EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
      EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
      EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) == 1;
  if (!ok) return std::nullopt;
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Sha1Digest Sha1(std::span<const std::uint8_t> data) {
  Sha1Digest d{};
  SHA1(data.data(), data.size(), d.data());
  return d;
}

Sha1Digest Sha1(std::string_view text) {
  return Sha1(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Bytes> AesCbcEncrypt(const Aes256Key& key, const AesBlock& iv,
                                   std::span<const std::uint8_t> plain) {
  return RunCipher(true, key, iv, plain);
}

std::optional<Bytes> AesCbcDecrypt(const Aes256Key& key, const AesBlock& iv,
                                   std::span<const std::uint8_t> cipher) {
  return RunCipher(false, key, iv, cipher);
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
  std::string text(4 * ((data.size() + 2) / 3), '\0');
  if (data.empty()) return text;
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                          static_cast<int>(data.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0 || clean.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i < clean.size() - padding; ++i)
    if (!IsBase64Char(clean[i])) return std::nullopt;
  if (clean.empty()) return Bytes{};
  // OpenSSL's block decoder alone is lenient about all of the above.
  Bytes out(clean.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0 || static_cast<std::size_t>(n) < padding) return std::nullopt;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

void Cleanse(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

}  // namespace engine::crypto
