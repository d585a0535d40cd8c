/*
 * Resolves clip names to decoded sample data through one process-wide cache, so each path is
 * searched for and decoded at most once and callers share the same const clip.
 */
#include "engine/audio/AudioClip.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

// The channel count ends up 1 or 2, so the modulo below never divides by zero; 7 stereo samples
// are cut to 6.
AudioClip::AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name)
    : samples_(std::move(samples)),
      channels_(channels == 2 ? 2 : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      name_(std::move(name)) {
  // A stray half frame would make the mixer read past the end.
  samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
}

ClipPtr AudioClip::Load(const std::string& path) {
  std::string error;
  ClipPtr clip = Load(path, &error);
  if (!error.empty()) Log::Warning(error);
  return clip;
}

// A null result with an empty error means this path's failure was already reported; error itself
// must not be null.
ClipPtr AudioClip::Load(const std::string& path, std::string* error) {
  struct Entry {
    ClipPtr clip;
    std::string error;
    bool reported = false;
  };
  static std::mutex mutex;
  static std::unordered_map<std::string, Entry> cache;  // failures are kept too
  // Held through the decode, so a second caller waits for the finished entry, even when it wants
  // another path.
  std::lock_guard lock(mutex);
  auto [it, added] = cache.try_emplace(path);
  Entry& entry = it->second;
  // A failed path isn't retried, even if the file appears later.
  if (added) {
    auto file = resources::Find(path, {".wav", ".ogg"});
    std::string why;
    if (!file) {
      entry.error = Cat("Audio clip not found: ", path, " (looked for .wav and .ogg in the content folders)");
    } else if (auto decoded = DecodeFile(*file, &why)) {
      entry.clip = std::make_shared<const AudioClip>(std::move(decoded->samples_), decoded->channels_,
                                                     decoded->sampleRate_, path);
    } else {
      entry.error = Cat("Audio clip ", path, " could not be read: ", why);
    }
  }
  // A failure is reported once per path, by whichever caller asks first.
  error->clear();
  if (!entry.clip && !entry.reported) {
    entry.reported = true;
    *error = entry.error;
  }
  return entry.clip;
}

}  // namespace engine
