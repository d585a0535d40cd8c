#pragma once
// Sound recipes: each turns the parameters of one entry of sounds.json into a
// mono buffer. Missing parameters take the defaults written in the recipe.
#include <nlohmann/json.hpp>
#include <string>

#include "Synth.h"

namespace gensounds {

using Json = nlohmann::json;

// Reads parameter `key` of `p`, or `fallback` when absent.
template <typename T>
T Param(const Json& p, const char* key, T fallback) {
  auto it = p.find(key);
  return it == p.end() ? fallback : it->template get<T>();
}

// Renders `recipe` ("click", "thud", ...). False for an unknown recipe.
bool Render(const std::string& recipe, const Json& params, Rng& rng, Buffer& out);

// Individual recipes (Recipes*.cpp).
Buffer Click(const Json& p, Rng& rng);
Buffer Thud(const Json& p, Rng& rng);
Buffer Hit(const Json& p, Rng& rng);
Buffer Crunch(const Json& p, Rng& rng);
Buffer Metal(const Json& p, Rng& rng);
Buffer Voice(const Json& p, Rng& rng);
Buffer Engine(const Json& p, Rng& rng);
Buffer Explosion(const Json& p, Rng& rng);
Buffer Whoosh(const Json& p, Rng& rng);
Buffer Coin(const Json& p, Rng& rng);
Buffer Saw(const Json& p, Rng& rng);
Buffer Music(const Json& p, Rng& rng);

}  // namespace gensounds
