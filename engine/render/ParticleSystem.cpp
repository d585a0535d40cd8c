/*
 * Emits, moves and draws the particles of one effect. Play starts a cycle, Update advances it
 * through Simulate, which calls Emit for the particles that have fallen due, and Draw turns the
 * living ones into one batch of screen-space quads. Emitting and playing are separate states: a
 * cycle that has run out stops emitting but plays on until its last particle dies. Simulation
 * space decides whether positions are stored relative to the object or in the world, and Emit,
 * Simulate and ParticleWorldPosition must agree on it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

TW_ENUM_RANGE(engine::ParticleSpace, 0, 1);

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::Describe(FieldTable<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("randomness", &ParticleSystem::randomness)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("spreadAngle", &ParticleSystem::spreadAngle)
      .Field("radius", &ParticleSystem::radius)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("fadeOut", &ParticleSystem::fadeOut)
      .Field("additive", &ParticleSystem::additive)
      .Field("texture", &ParticleSystem::texture)
      .Field("sortingLayer", &ParticleSystem::sortingLayer)
      .Field("orderInLayer", &ParticleSystem::orderInLayer);
}

float ParticleSystem::NextRandom() {
  // xorshift64*: particles draw from their own stream, so effects never
  // change the game's random sequence.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // Keeps the top 24 bits of the product, as many as a float holds exactly, so the result lies in
  // 0 to 1 with 1 itself never reached. Top bits of 0x800000 give 0.5.
  return static_cast<float>((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Awake() {
  // Seeded from the creation number, so systems differ from each other yet repeat when they are
  // made in the same order.
  rng_ = 0x9E3779B97F4A7C15ull ^ (Sequence() * 0xBF58476D1CE4E5B9ull);
  // A zero state would stay zero through every shift and xor.
  if (rng_ == 0) rng_ = 1;
  Drawable::Awake();
}

void ParticleSystem::OnEnable() {
  // Children are left out, since each system's own OnEnable looks at its own playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  playing_ = emitting_ = false;
}

void ParticleSystem::StartCycle() {
  time_ = 0;
  // Drops the fraction of a particle owed by the previous cycle.
  emitDebt_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    // The inner calls pass false because this list already covers the descendants; passing true
    // would restart the deeper ones repeatedly. The list can include this system, hence the test.
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(false))
      if (p != this) p->Play(false);
  }
  // On a system already playing this restarts the cycle but keeps the particles in flight.
  playing_ = emitting_ = true;
  StartCycle();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  if (withChildren) {
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Stop(false, clear);
  }
  // Without `clear`, the remaining particles go on ageing and drawing, although the system no
  // longer counts as playing.
  emitting_ = playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Clear(bool withChildren) {
  if (withChildren) {
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
      if (p != this) p->Clear(false);
  }
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  // Fills only the room left: with maxParticles 100 and 95 alive, a request for 10 makes 5. A
  // negative limit counts as 0, and a limit lowered below the living count gives a negative
  // number, which the next line rejects.
  count = std::min(count, std::max(0, maxParticles) - static_cast<int>(particles_.size()));
  if (count <= 0) return;
  const Transform& t = transform();
  const Vec3 origin = t.Position();
  const Quat rotation = t.Rotation();
  const float var = std::clamp(randomness, 0.f, 1.f);
  for (int i = 0; i < count; ++i) {
    // Scales by a random factor around 1: a value of 5 with randomness 0.2 falls between 4 and 6.
    auto vary = [&](float v) { return v * (1.f + var * (NextRandom() * 2.f - 1.f)); };
    float spread = std::clamp(spreadAngle, 0.f, 180.f) * kDeg2Rad;
    // The angle goes to either side of the object's up axis, so a spreadAngle of 30 covers 60
    // degrees in all.
    float a = (NextRandom() * 2.f - 1.f) * spread;
    Vec3 dir{-std::sin(a), std::cos(a), 0};
    Vec3 offset;
    if (radius > 0) {
      // The square root spreads the points evenly over the disc: a quarter of them fall within
      // half the radius, which holds a quarter of the area. Without it they would crowd the
      // centre.
      float r = radius * std::sqrt(NextRandom()), b = NextRandom() * 2.f * kPi;
      offset = {r * std::cos(b), r * std::sin(b), 0};
    }
    Particle p;
    // The floor keeps Draw from dividing by zero when it computes age / lifetime.
    p.lifetime = std::max(1e-3f, vary(startLifetime));
    p.size = std::max(0.f, vary(startSize));
    p.color = startColor;
    float speed = vary(startSpeed);
    // Local particles are placed relative to the object and follow it when drawn. World particles
    // take its pose once, here, and then no longer depend on it.
    if (simulationSpace == ParticleSpace::Local) {
      p.position = offset;
      p.velocity = dir * speed;
    } else {
      p.position = origin + rotation * offset;
      p.velocity = rotation * dir * speed;
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  if (emitting_) {
    time_ += dt;
    float cycle = std::max(duration, 1e-3f);
    // Emission that falls inside this cycle.
    float active = dt - std::max(0.f, time_ - cycle);
    // Fractions carry over between steps: at 10 per second and steps of 0.016 s each step adds
    // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12. Time past the end of the cycle
    // is left out: with duration 1, a step of 0.1 ending at 1.05 counts only 0.05.
    emitDebt_ += std::max(0.f, emissionRate) * std::max(0.f, active);
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (time_ >= cycle) {
      if (loop) {
        // Worked out before StartCycle resets time_, then put back, so loops keep their rhythm. A
        // step longer than several cycles still restarts once, with a single burst.
        float carry = std::fmod(time_ - cycle, cycle);
        StartCycle();
        time_ = carry;
      } else {
        emitting_ = false;
      }
    }
  }
  Vec3 gravity{0, -kGravity * gravityModifier, 0};
  // Local velocities are in the object's axes, so world down has to be turned into them for
  // particles to fall down on a rotated object.
  if (simulationSpace == ParticleSpace::Local) gravity = transform().Rotation().Inverse() * gravity;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, which avoids shifting the rest but changes their order.
      // The index stays put so that the moved particle gets its step too.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  // A finished cycle still "plays" until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() { Simulate(world().time().DeltaTime()); }

void ParticleSystem::PrepareFrame(float alpha) { Drawable::PrepareFrame(alpha); }

Vec3 ParticleSystem::ParticleWorldPosition(int index) const {
  const Particle& p = particles_[index];
  if (simulationSpace == ParticleSpace::World) return p.position;
  // Uses the pose prepared for this frame, not the live transform. Only position and rotation
  // apply, so the object's scale has no effect.
  return pose_.position + pose_.rotation * p.position;
}

void ParticleSystem::Draw(Renderer& renderer, const CameraView& view) {
  if (particles_.empty()) return;
  // Looks the texture up again only when the renderer or the path changes. A null result is
  // remembered as well, and the soft dot stands in for it.
  if (resolvedFor_ != &renderer || resolvedPath_ != texture) {
    texture_ = texture.empty() ? nullptr : renderer.LoadTexture(texture);
    resolvedFor_ = &renderer;
    resolvedPath_ = texture;
  }
  const Texture& tex = texture_ ? *texture_ : renderer.SoftDot();
  vertices_.clear();
  indices_.clear();
  for (int i = 0; i < static_cast<int>(particles_.size()); ++i) {
    const Particle& p = particles_[i];
    Vec3 s = view.WorldToScreen(ParticleWorldPosition(i));
    if (s.z < view.nearClip) continue;
    float life = p.age / p.lifetime;
    // The size runs in a straight line from the start size to endSize times it: size 2 with
    // endSize 0.5 is 1.5 at half life, so half is 0.75 units before scaling to pixels.
    float half = 0.5f * p.size * (1.f + (endSize - 1.f) * life) * view.PixelsPerUnit(s.z);
    // Skips quads under a tenth of a pixel across and those wholly outside the view.
    if (half < 0.05f || s.x + half < 0 || s.y + half < 0 || s.x - half > view.width ||
        s.y - half > view.height)
      continue;
    float a = p.color.a * (fadeOut ? 1.f - life : 1.f);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    Color32 c{byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(a)};
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back({{s.x - half, s.y - half}, c, {0, 0}});
    vertices_.push_back({{s.x + half, s.y - half}, c, {1, 0}});
    vertices_.push_back({{s.x + half, s.y + half}, c, {1, 1}});
    vertices_.push_back({{s.x - half, s.y + half}, c, {0, 1}});
    // Two triangles share the quad's four corners. The second quad has base 4 and adds 4, 5, 6, 4,
    // 6, 7.
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
  }
  if (!vertices_.empty())
    renderer.DrawGeometry(&tex, vertices_, indices_, additive ? BlendMode::Additive : BlendMode::Alpha);
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::ParticleSystem, "ParticleSystem")
