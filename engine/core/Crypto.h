#pragma once
// The cryptography the game needs, behind one small interface: SHA-1,
// AES-256-CBC with PKCS#7 padding (OpenSSL's libcrypto, opened on the first
// cipher call), and standard Base64. Thread-safe; nothing is logged (callers
// decide what a failure means).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

using Bytes = std::vector<std::uint8_t>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Aes256Key = std::array<std::uint8_t, 32>;
using AesBlock = std::array<std::uint8_t, 16>;

Sha1Digest Sha1(std::span<const std::uint8_t> data);
Sha1Digest Sha1(std::string_view text);

// AES-256-CBC; the plain text is padded with PKCS#7, so the result is 1..16
// bytes longer. nullopt only when the library fails (out of memory, or
// libcrypto cannot be opened) or the input passes 2 GiB.
std::optional<Bytes> AesCbcEncrypt(const Aes256Key& key, const AesBlock& iv,
                                   std::span<const std::uint8_t> plain);
// nullopt when the input is not a whole number of blocks or the padding is
// wrong (a wrong key shows as one of these, most of the time).
std::optional<Bytes> AesCbcDecrypt(const Aes256Key& key, const AesBlock& iv,
                                   std::span<const std::uint8_t> cipher);

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> data);
// Strict: spaces, tabs and line breaks are skipped; otherwise only the
// alphabet, a length that is a multiple of 4 and at most two "=" at the end.
std::optional<Bytes> Base64Decode(std::string_view text);

// Overwrites memory that held a key or a pass phrase (not optimised away).
void Cleanse(void* data, std::size_t size);

}  // namespace engine::crypto
