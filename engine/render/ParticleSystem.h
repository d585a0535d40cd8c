#pragma once
// A particle emitter drawn as small tinted sprites (one batch per system).
// Particles leave along the emitter's local up axis (+y) within
// `spreadAngle` degrees either side, from a disc of `radius` around it.
// Simulation runs on game time, so slow motion slows particles too.
//
// Local space: particles ride along as the emitter moves and turns.
// World space: once emitted they no longer follow the emitter.
//
// Deactivating the object clears the particles and stops the system; with
// playOnAwake it plays again each time it becomes active.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/render/Drawable.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleSpace { Local = 0, World = 1 };

class ParticleSystem : public Drawable {
 public:
  // --- main settings (content fields of the same names) ---
  float duration = 5;  // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;  // seconds
  float startSpeed = 5;     // world units per second
  float startSize = 1;      // diameter, world units
  Color startColor = Color::White();
  float randomness = 0;       // 0..1: lifetime, speed and size vary by up to this fraction
  float gravityModifier = 0;  // times 9.81 units/s^2 downwards (world -y)
  float emissionRate = 10;    // particles per second while playing
  int burstCount = 0;         // emitted at the start of every cycle
  int maxParticles = 1000;
  ParticleSpace simulationSpace = ParticleSpace::Local;
  float spreadAngle = 25;  // degrees either side of local up; 180: all round
  float radius = 0;        // emission disc, world units
  float endSize = 1;       // size factor reached at the end of life
  bool fadeOut = true;     // alpha falls to 0 over the life
  bool additive = false;
  std::string texture;  // content path; empty: a soft round dot

  static void Describe(FieldTable<ParticleSystem>& t);

  // Starts emitting (restarting the cycle). Children's systems too when asked.
  void Play(bool withChildren = true);
  // Stops emitting (and playing); live particles finish their lives unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles now at the emitter's current pose (also while
  // stopped). Counts beyond maxParticles are dropped.
  void Emit(int count);
  // From Play until Stop, or until a cycle without loop has ended and its
  // last particle is gone. Emit alone does not make a system play.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }

  // Advances by `dt` seconds (the component's Update does this with the
  // frame's game time; tests may call it directly).
  void Simulate(float dt);

  struct Particle {
    Vec3 position;  // local or world, by simulationSpace
    Vec3 velocity;
    Color color;
    float age = 0, lifetime = 1, size = 1;
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  // World position of particle i as it is drawn this frame.
  Vec3 ParticleWorldPosition(int index) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void PrepareFrame(float alpha) override;
  void Draw(Renderer& renderer, const CameraView& view) override;

 private:
  float NextRandom();  // uniform in [0, 1)
  void StartCycle();

  std::vector<Particle> particles_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
  float time_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false, emitting_ = false;
  std::uint64_t rng_;
  const Texture* texture_ = nullptr;
  const Renderer* resolvedFor_ = nullptr;
  std::string resolvedPath_;
};

}  // namespace engine
