#pragma once
// Weak references to objects and components. A Ref reads null as soon as its
// target is destroyed (or marked for destruction), so code that keeps a
// pointer across frames can test it like any pointer and never touch freed
// memory.
#include <memory>

namespace engine {

// Shared between an object and the refs to it; `alive` turns false when the
// object is marked for destruction.
struct LifeToken {
  bool alive = true;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

  Ref& operator=(T* target) {
    Reset(target);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    ptr_ = nullptr;
    token_.reset();
    return *this;
  }

  T* Get() const {
    auto t = token_.lock();
    return (t && t->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  template <typename U>
  friend class Ref;
  void Reset(T* target) {
    ptr_ = target;
    token_ = target ? target->LifeTokenPtr() : std::weak_ptr<LifeToken>{};
  }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

}  // namespace engine
