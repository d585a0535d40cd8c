#pragma once
// A reference to a content template that is built the first time it is asked
// for, not when the object holding it is loaded. A scene that lists every
// vehicle and character a player could pick builds only the ones a run uses.
//
// Content writes it as a template reference, {"template": "Vehicles/Car"}, or
// null. Reading it checks that the file exists (a typo is still an error line
// at load time); building happens on the first Get() and is cached in the
// world's template cache. A template that fails to build, or whose root has
// no component of the wanted type, gives one error line and null from then on.
// Main thread only, like every template load.
// The content codec is in TemplateRefCodec.h, for the sources that describe
// such a field.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

template <typename T>
class TemplateRef {
 public:
  using Loader = std::function<GameObject*(const std::string& path)>;

  TemplateRef() = default;
  TemplateRef(std::string path, Loader load) : path_(std::move(path)), load_(std::move(load)) {}

  const std::string& Path() const { return path_; }
  bool Empty() const { return path_.empty(); }
  // True once the template has been built (or building it failed).
  bool Tried() const { return tried_; }

  // The template's component, building the template on the first call.
  T* Get() const {
    if (tried_) return cached_;
    tried_ = true;
    if (path_.empty() || !load_) return nullptr;
    GameObject* root = load_(path_);
    if (!root) {
      Log::Error(Cat("Template '", LogValue(path_), "' could not be built"));
      return nullptr;
    }
    cached_ = root->GetComponent<T>();
    if (!cached_) Log::Error(Cat("Template '", LogValue(path_), "' has no component of the wanted type"));
    return cached_;
  }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  std::string path_;
  Loader load_;
  // Template roots live as long as their world, so the pointer stays valid.
  mutable T* cached_ = nullptr;
  mutable bool tried_ = false;
};

// The template in `list` whose component has ID `id`. Content lists them in
// ID order from 1, so the entry at id - 1 is tried first and alone is built;
// when it does not match, the others are built in order until one does.
template <typename T>
T* FindTemplateById(const std::vector<TemplateRef<T>>& list, int id) {
  const auto guess = static_cast<std::size_t>(id - 1);
  if (id >= 1 && guess < list.size())
    if (T* t = list[guess].Get(); t && t->ID == id) return t;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i == guess) continue;
    if (T* t = list[i].Get(); t && t->ID == id) return t;
  }
  return nullptr;
}

}  // namespace engine
