/*
 * Hashes with SHA-1, encrypts and decrypts with AES-256-CBC, and converts bytes to and from
 * Base64. Both cipher directions go through RunCipher, which takes its OpenSSL functions from the
 * table that Cipher() fills on first use. SHA-1 and Base64 are computed here in full, so they work
 * even when libcrypto cannot be opened. The function table is the one piece of shared state, and
 * it is constant once built.
 */
#include "engine/core/Crypto.h"

#include <openssl/evp.h>
#include <string.h>  // explicit_bzero

#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace engine::crypto {
namespace {

// ---- AES through libcrypto, opened on the first cipher call ----------------
// Nothing at start-up or in a simulated run encrypts, and loading the library
// is a measurable share of the process start.
struct CipherApi {
  // Set last, after all six names are bound; the pointers below may be called only when this is
  // true.
  bool ok = false;
  // decltype takes the exact signature from the OpenSSL header without calling the function, so
  // nothing here needs libcrypto at link time.
  decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
  decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
  decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
  decltype(&EVP_CipherInit_ex) init = nullptr;
  decltype(&EVP_CipherUpdate) update = nullptr;
  decltype(&EVP_CipherFinal_ex) final = nullptr;
};

constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// Opened once per process (any thread); never closed. Without the library
// every cipher call fails (nullopt), which callers already handle.
const CipherApi& Cipher() {
  // The language runs this initialiser once even when several threads arrive together. A failure
  // is kept as well: later calls see ok == false, with no second attempt and no second warning.
  static const CipherApi api = [] {
    CipherApi a;
    SharedLibrary lib(kCryptoLibrary, "the cipher library");
    lib.Bind(a.ctxNew, "EVP_CIPHER_CTX_new");
    lib.Bind(a.ctxFree, "EVP_CIPHER_CTX_free");
    lib.Bind(a.aes256Cbc, "EVP_aes_256_cbc");
    lib.Bind(a.init, "EVP_CipherInit_ex");
    lib.Bind(a.update, "EVP_CipherUpdate");
    lib.Bind(a.final, "EVP_CipherFinal_ex");
    if (!lib.Complete()) Log::Warning(Cat("Crypto: ", lib.Error(), "; encryption fails"));
    a.ok = lib.Complete();
    return a;
  }();
  return api;
}

std::optional<Bytes> RunCipher(bool encrypt, const Aes256Key& key, const AesBlock& iv,
                               std::span<const std::uint8_t> in) {
  // OpenSSL counts in int; a block of slack for the padding.
  if (in.size() > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
  const CipherApi& api = Cipher();
  if (!api.ok) return std::nullopt;
  // Holding the table by reference is fine because it is a static that outlives every context.
  auto freeCtx = [&api](EVP_CIPHER_CTX* ctx) { api.ctxFree(ctx); };
  std::unique_ptr<EVP_CIPHER_CTX, decltype(freeCtx)> ctx(api.ctxNew(), freeCtx);
  if (!ctx) return std::nullopt;
  // Padding adds at most one 16-byte block, so this is the upper bound; the real length is set
  // after the final step.
  Bytes out(in.size() + 16);
  int n1 = 0, n2 = 0;
  // The && chain stops at the first failing step. The final step writes directly behind the n1
  // bytes of the update; when decrypting, it is also the one that checks the padding.
  bool ok = api.init(ctx.get(), api.aes256Cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
            api.update(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1 &&
            api.final(ctx.get(), out.data() + n1, &n2) == 1;
  if (!ok) return std::nullopt;
  // Encrypting 20 bytes reserves 36, gets 16 from the update and 16 from the final step, and is
  // cut to 32 here.
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

// ---- SHA-1 (FIPS 180-4) -----------------------------------------------------

std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Mixes one block into the running state h; p must point to 64 readable bytes.
void Sha1Block(std::uint32_t h[5], const std::uint8_t* p) {
  std::uint32_t w[80];
  // Words are read big-endian byte by byte, so the result does not depend on the machine's byte
  // order.
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<std::uint32_t>(p[4 * i]) << 24 | static_cast<std::uint32_t>(p[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(p[4 * i + 2]) << 8 | p[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    // The sum relies on unsigned 32-bit wrap-around.
    const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    // The order matters: each variable hands on its old value before it is overwritten.
    e = d, d = c, c = Rotl(b, 30), b = a, a = t;
  }
  // Adding to the previous state, not replacing it, chains each block to those before it.
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The offsets follow the order of kBase64Alphabet: 'b' gives 27, '5' gives 57.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;  // only called on alphabet characters
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

Sha1Digest Sha1(std::span<const std::uint8_t> data) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  // For 150 bytes this is 128: two blocks are hashed straight from the input and 22 bytes go to
  // the tail.
  const std::size_t whole = data.size() / 64 * 64;
  for (std::size_t i = 0; i < whole; i += 64) Sha1Block(h, data.data() + i);
  // The tail, the 0x80 marker and the length in bits fill one or two blocks.
  std::uint8_t tail[128] = {};
  const std::size_t rest = data.size() - whole;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = data[whole + i];
  tail[rest] = 0x80;
  // The marker and the 8-byte length need 9 bytes. With 55 left over they just fill one block;
  // with 56 a second one is needed.
  const std::size_t tailSize = rest < 56 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  // Stores the length big-endian at the very end of the last block; a 3-byte message ends in the
  // byte 24.
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t i = 0; i < tailSize; i += 64) Sha1Block(h, tail + i);
  Sha1Digest d{};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) d[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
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

// Packs up to three bytes into 24 bits and emits them as four 6-bit indexes. The bytes 0x4D 0x61
// give v = 0x4D6100, indexes 19, 22 and 4, and so "TWE=".
std::string Base64Encode(std::span<const std::uint8_t> data) {
  std::string text;
  text.reserve(4 * ((data.size() + 2) / 3));
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
    if (n > 1) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (n > 2) v |= data[i + 2];
    text += kBase64Alphabet[(v >> 18) & 63];
    text += kBase64Alphabet[(v >> 12) & 63];
    text += n > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    text += n > 2 ? kBase64Alphabet[v & 63] : '=';
  }
  return text;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  // Only the counted trailing "=" are exempt, so one anywhere else, or a third at the end, is
  // rejected here. Base64Value relies on this check.
  for (std::size_t i = 0; i < clean.size() - padding; ++i)
    if (!IsBase64Char(clean[i])) return std::nullopt;
  Bytes out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    std::uint32_t v = 0;
    // Padding counts as six zero bits, so each group yields three bytes: "TWE=" gives 0x4D, 0x61
    // and 0.
    for (std::size_t j = 0; j < 4; ++j)
      v = v << 6 | (clean[i + j] == '=' ? 0u : static_cast<std::uint32_t>(Base64Value(clean[i + j])));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  // Drops the bytes that came from padding, one per "=". Empty text arrives here with nothing to
  // drop and gives an empty result, not nullopt.
  out.resize(out.size() - padding);
  return out;
}

void Cleanse(void* data, std::size_t size) { explicit_bzero(data, size); }

}  // namespace engine::crypto
