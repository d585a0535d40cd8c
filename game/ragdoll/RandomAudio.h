#pragma once
// Plays one clip picked at random from a pool on its object's audio source,
// overlapping earlier clips. Silent while the sound setting is off.
//
// Scene fields (content keys): "_AudioClip" (clip paths).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipField.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {
class AudioSource;
}

class RandomAudio : public engine::Component {
 public:
  std::vector<engine::ClipPtr> AudioClip_;  // own pool (used by hit reactions)

  static void Describe(engine::FieldTable<RandomAudio>& t);

  // One clip of `clips`, chosen uniformly, at `volume` (clamped to 0..1).
  // Nothing for an empty pool.
  void Play(const std::vector<engine::ClipPtr>& clips, float volume);

  // Clip last started (tests, diagnostics); null before the first.
  const engine::ClipPtr& LastClip() const { return last_; }
  int PlayCount() const { return plays_; }

 private:
  engine::AudioSource* AudioSorce_ = nullptr;  // found on first use
  engine::ClipPtr last_;
  int plays_ = 0;
};
