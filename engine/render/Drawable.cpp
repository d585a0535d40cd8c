/*
 * Keeps an unordered list of the drawables that have woken up, each knowing its own index for
 * quick removal.
 */
#include "engine/render/Drawable.h"

#include "engine/core/GameObject.h"

namespace engine {
namespace {

std::vector<Drawable*>& Registry() {
  static std::vector<Drawable*> all;
  return all;
}
std::uint64_t gNextSequence = 0;

}  // namespace

Drawable::Drawable() : sequence_(gNextSequence++) {}

Drawable::~Drawable() {
  if (index_ < 0) return;
  auto& r = Registry();
  // The last entry fills the gap and takes over this index, so removal costs the same at any list
  // length.
  r[index_] = r.back();
  r[index_]->index_ = index_;
  r.pop_back();
}

void Drawable::Awake() {
  if (index_ >= 0) return;
  index_ = static_cast<int>(Registry().size());
  Registry().push_back(this);
}

void Drawable::PrepareFrame(float alpha) { pose_ = ComputeRenderPose(gameObject(), alpha); }

const std::vector<Drawable*>& Drawable::All() { return Registry(); }

}  // namespace engine
