// Known answers from the published test vectors (FIPS 180 for SHA-1,
// SP 800-38A for AES-256-CBC, RFC 4648 for Base64), and the whole byte range
// through Base64.
#include "engine/core/Crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace engine::crypto;

namespace {

// Two digits make one byte, so "6bc1" gives 0x6b, 0xc1. The loop needs a full pair, which drops an
// odd last digit, and std::stoi throws when a pair does not start with a hex digit.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A template, so that byte vectors and fixed-size arrays both print as lower-case hex for
// comparison with the published strings.
template <typename C>
std::string Hex(const C& bytes) {
  std::string out;
  // Two hex digits and the terminating zero: each element must fit in a byte, or snprintf would
  // cut its text short.
  char b[3];
  for (auto v : bytes) {
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(v));
    out += b;
  }
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> Array(const std::string& hex) {
  Bytes b = FromHex(hex);
  std::array<std::uint8_t, N> a{};
  // The hex must decode to at most N bytes, because the copy does not check the array's end. Fewer
  // bytes leave zeros behind them.
  std::copy(b.begin(), b.end(), a.begin());
  return a;
}

}  // namespace

TEST(Crypto, Sha1KnownAnswers) {
  EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million bytes is exactly 15625 blocks of 64, so the padding gets a block of its own after a
  // long run.
  EXPECT_EQ(Hex(Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // Lengths around the 64-byte block, where the padding takes one block or
  // spills into a second (answers from Python's hashlib).
  const std::pair<std::size_t, const char*> sizes[] = {
      {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},  {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
      {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
      {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},  {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
      {120, "82134b02fb3f702491be9bed581eeab59334acb2"}, {1000, "4231a8a50a10fa9758db8ec71fdef855b751048a"}};
  // Padding adds at least 9 bytes, a marker and an 8-byte length: 55 + 9 = 64 fits one block, 56
  // needs two. Likewise 119 fits two blocks and 120 needs three.
  for (const auto& [size, digest] : sizes) {
    Bytes data(size);
    // The digests above hold for this pattern only. It wraps at a byte: i = 36 gives 255, i = 37
    // gives 262 - 256 = 6.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(Hex(Sha1(data)), digest) << size << " bytes";
  }
}

TEST(Crypto, AesCbcKnownAnswerPaddingAndRefusals) {
  const auto key = Array<32>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = Array<16>("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  auto cipher = AesCbcEncrypt(key, iv, plain);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 48u) << "two blocks plus a whole block of PKCS#7 padding";
  // The published answer covers just the two data blocks. The padding block after them is checked
  // by the decryption below.
  EXPECT_EQ(Hex(Bytes(cipher->begin(), cipher->begin() + 32)),
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");
  EXPECT_EQ(AesCbcDecrypt(key, iv, *cipher), plain);

  for (std::size_t size : {0u, 1u, 15u, 17u}) {
    Bytes text(size, 'x');
    auto c = AesCbcEncrypt(key, iv, text);
    ASSERT_TRUE(c);
    // Padding is always added, so 0 and 15 bytes give 16, while 17 gives 32.
    EXPECT_EQ(c->size(), (size / 16 + 1) * 16);
    EXPECT_EQ(AesCbcDecrypt(key, iv, *c), text);
  }
  // Not whole blocks, and a last block whose padding is wrong.
  EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes(cipher->begin(), cipher->begin() + 47)));
  // Without the padding block the text ends in 0x51, which is 81 and no valid padding length for a
  // 16-byte block.
  EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes(cipher->begin(), cipher->begin() + 32)));
  // Even an empty text encrypts to one block, so empty input cannot be a whole message.
  EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes{}));
}

TEST(Crypto, Base64KnownAnswersAndStrictDecoding) {
  const std::pair<std::string, std::string> known[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (auto& [plain, text] : known) {
    Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes) << text;
  }
  EXPECT_EQ(Base64Decode("Zm9v\r\n Ym\tFy"), (Bytes{'f', 'o', 'o', 'b', 'a', 'r'}))
      << "whitespace is skipped";
  // In order: a short group, padding before a digit, one digit (6 bits, less than a byte), a
  // character outside the alphabet, padding alone, and padding after a complete group.
  for (const char* bad : {"Zm9", "Zm=v", "Z===", "Zm9v!A==", "====", "Zm9vYmFy="})
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  // Every byte value and every tail length survives the round trip, and the
  // text uses the standard alphabet ("+" and "/" for 62 and 63).
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // Divided by 3 these sizes leave 2, 0 and 1, which covers the three endings: one "=", none and
  // two.
  for (std::size_t size : {254u, 255u, 256u}) {
    const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << size;
  }
  // The 24 bits split into 111110 111111 111110 111111, that is 62, 63, 62, 63.
  EXPECT_EQ(Base64Encode(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
}
