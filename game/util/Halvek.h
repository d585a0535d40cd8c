#pragma once
// Small helpers shared by the game: weighted random draws over a table of
// cumulative thresholds, sets of distinct random integers, text resources, a
// text-file store protected by a symmetric cipher, and a small image cache in
// the player's data folder.
//
// Every draw uses engine::Random, so runs are repeatable under --seed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace Corvane {

class Halvek {
 public:
  Halvek() = delete;

  // ---- Weighted random choice --------------------------------------------

  // A chance source: the integers 0 .. total-1, each once, in random order
  // (0 always ends last). A uniformly drawn element of it is uniform over
  // 0 .. total-1. total <= 1 gives [0]. Cost O(total^2) moves; built once per
  // run (1000) or per spin (10000).
  static std::vector<int> GetSourceXacSuat(int total);

  // Draws one element v of `source` and returns the index of the first
  // threshold with v < threshold; 0 when v reaches none of them. Thresholds
  // are ascending exclusive upper ends: over a source of 1000, {500, 800, 1000}
  // gives outcomes 0/1/2 with 50/30/20 %. An empty source gives 0 with an
  // error line.
  static int CheckXacSuat(std::span<const int> source, std::span<const int> thresholds);
  // Whether one drawn element is below maxValue (chance maxValue / size). An
  // empty source gives false with an error line.
  static bool CheckXacSuat(std::span<const int> source, int maxValue);

  // ---- Distinct random integers ------------------------------------------

  // A lazily drawn sequence of `count` distinct integers in [min, max), in
  // draw order. Each pass (begin()) draws afresh, like re-enumerating. When
  // the range holds fewer than `count` integers the pass logs an error line
  // and yields nothing. Single pass per begin(); keep it alive while iterating.
  class RandomSequence {
   public:
    RandomSequence(int count, int min, int max) : count_(count), min_(min), max_(max) {}

    class iterator {
     public:
      using iterator_concept = std::input_iterator_tag;
      using iterator_category = std::input_iterator_tag;
      using value_type = int;
      using difference_type = std::ptrdiff_t;
      iterator() = default;
      int operator*() const { return seq_->current_; }
      iterator& operator++() {
        seq_->Next();
        if (seq_->done_) seq_ = nullptr;
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& other) const { return seq_ == other.seq_; }

     private:
      friend class RandomSequence;
      explicit iterator(RandomSequence* seq) : seq_(seq) {}
      RandomSequence* seq_ = nullptr;
    };

    iterator begin();
    iterator end() { return {}; }
    // Draws one whole pass.
    std::vector<int> ToVector();

   private:
    void Next();
    int count_, min_, max_;
    int produced_ = 0;
    int current_ = 0;
    bool done_ = true;
    std::unordered_set<int> seen_;
  };

  static RandomSequence Random(int count, int min, int max) { return {count, min, max}; }

  // ---- Text resources ----------------------------------------------------

  // Text of a text resource shipped with the game ("Data/Mission" is
  // content/Data/Mission.json or .txt); nullopt when missing or not text.
  static std::optional<std::string> GetDataResource(const std::string& path);
  // Text of a text resource; nullopt when it is empty, or missing (the
  // resource should exist, so that logs an error line).
  static std::optional<std::string> LoadString(const std::string& path);

  // ---- Cipher text files -------------------------------------------------
  //
  // File format (kept stable so files stay readable by any implementation of
  // the same rules): Base64 (standard alphabet, "=" padding, no line breaks)
  // of AES-256-CBC with PKCS#7 padding over the UTF-8 text, with the fixed
  // initVectorBytes and a key derived from the pass phrase by PBKDF1-SHA-1
  // (100 iterations, no salt) stretched to 32 bytes. There is no salt and no
  // authentication: this keeps casual edits out, it is not real protection.

  static constexpr int keysize = 256;  // key length in bits
  static constexpr std::array<std::uint8_t, 16> initVectorBytes{'p', 'l', 'u', 'm', 'w', 'o', 'x', 'k',
                                                                'a', '#', '#', '#', '#', '#', '#', '#'};

  enum class CipherStatus {
    Ok,
    Missing,        // ReadString: no such file
    NotBase64,      // Decrypt: the text is not Base64
    CannotDecrypt,  // Decrypt: wrong pass phrase or damaged data
    Refused,        // bad file name, no pass phrase configured, unreadable file
  };
  struct CipherResult {
    CipherStatus status = CipherStatus::Ok;
    std::string text;  // the plain text when status is Ok, else empty
    bool ok() const { return status == CipherStatus::Ok; }
    explicit operator bool() const { return ok(); }
  };

  // Writes Encrypt(value) to "<data folder>/<nameFile>.txt", replacing any
  // earlier file atomically. nameFile must be a plain file name (no folders);
  // value must be UTF-8. False (with an error line) when refused or on failure.
  static bool WriteString(const std::string& nameFile, const std::string& valueReplace);
  // Reads and decrypts that file: Missing when it doesn't exist; NotBase64 or
  // CannotDecrypt (with an error line) when it doesn't decrypt.
  static CipherResult ReadString(const std::string& nameFile);

  // plainText is UTF-8 text; the result is Base64 (an empty text gives one
  // padded block: 24 characters). Never fails.
  static std::string Encrypt(const std::string& plainText, const std::string& passPhrase);
  // Base64 whitespace (spaces, tabs, line breaks) is skipped as common
  // decoders do. Output that is not valid UTF-8 counts as CannotDecrypt: that
  // is how a wrong pass phrase shows when the padding happens to check out.
  // Logs nothing; the caller decides.
  static CipherResult Decrypt(const std::string& cipherText, const std::string& passPhrase);

  // The build setting that holds the file store's pass phrase.
  static constexpr const char* kPassPhraseSetting = "cipher.passPhrase";

  // ---- Image cache -------------------------------------------------------
  //
  // Images live in "<data folder>/<product name>/<fileName>". File names must
  // be plain names: empty, ".", "..", and anything with a path separator or a
  // NUL are refused with an error line (they could leave the folder). A
  // product name that is not a plain name falls back to "Tumblewreck" with an
  // error line. No operation follows a symbolic link (the folder, a file, or
  // a temporary file): a link is refused with an error line.

  // Pixels in memory, row by row from the top, 4 bytes per pixel (R, G, B, A).
  // Stand-in for the renderer's texture type.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  };

  static bool isExistsTextureFile(const std::string& fileName);
  // The file's full path; empty (with an error line) for a refused name.
  static std::string GetPathTextureFile(const std::string& fileName);
  // Writes the image as JPEG (quality kJpegQuality) unless the file exists.
  // True when written.
  static bool SaveTextureFile(const std::string& fileName, const Image& image);
  // Renames a cached image within the folder. Refuses (false, error line) bad
  // names, a missing file and an existing target (it is not overwritten).
  static bool RenameFile(const std::string& fileName, const std::string& newName);

  static constexpr int kJpegQuality = 75;
  // The build setting that holds the product name (the cache's folder name).
  static constexpr const char* kProductNameSetting = "app.productName";
};

}  // namespace Corvane
