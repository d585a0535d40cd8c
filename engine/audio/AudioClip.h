#pragma once
// A sound effect decoded to float frames, ready for the voice mixer. Clips are
// immutable once made and shared: the cache keeps every loaded clip for the
// life of the process, and the mixer keeps every clip it has played until it
// is destroyed, so a voice never reads freed samples.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // Interleaved samples in -1..1; `channels` is 1 or 2; `sampleRate` in Hz (> 0).
  AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name = {});

  // Loads "Sounds/Thud" as Sounds/Thud.wav or Sounds/Thud.ogg from the content
  // roots, once; later calls return the cached clip. Null (with one warning per
  // path) when the file is missing or can't be decoded.
  static ClipPtr Load(const std::string& path);
  // The same without the warning: the reason goes to `error` (content loaders
  // report it with the file and field instead).
  static ClipPtr Load(const std::string& path, std::string* error);
  // Decodes a file on disk (WAV: any format SDL reads; OGG Vorbis). More than
  // two channels are mixed down to mono. Nullopt with `error` set on failure.
  static std::optional<AudioClip> DecodeFile(const std::string& fullPath, std::string* error);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  std::size_t Frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  // Seconds at pitch 1.
  double Length() const { return static_cast<double>(Frames()) / sampleRate_; }
  const float* Data() const { return samples_.data(); }
  const std::vector<float>& Samples() const { return samples_; }

 private:
  std::vector<float> samples_;
  int channels_;
  int sampleRate_;
  std::string name_;
};

}  // namespace engine
