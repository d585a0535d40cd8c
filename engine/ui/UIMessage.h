#pragma once
// Messages by name: content binds a button click or a tween end to "method M
// of object O" without code, and the receiving component types register the
// methods they answer:
//
//   void ShopButton::BuyWithCoins() { ... }
//   TW_UI_MESSAGE(ShopButton, BuyWithCoins)      // in ShopButton.cpp
//
// Sending "BuyWithCoins" to an object calls it on every live component of the
// object whose type (or a base) registered it. Methods take no arguments.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::ui {

// One bound message, as content writes it: {"target": "Path/To/Object",
// "method": "Name"}. A missing target (or one that was destroyed) means the
// sender's own object.
struct UIMessage {
  Ref<GameObject> target;
  std::string method;
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("target", &UIMessage::target).Field("method", &UIMessage::method);
  }
};

class Messages {
 public:
  // `invoke` is tried on each component: it returns false when the component
  // is not of its type.
  static bool Register(std::string method, std::function<bool(Component&)> invoke);
  template <typename T>
  static bool Register(std::string method, void (T::*fn)()) {
    return Register(std::move(method), [fn](Component& c) {
      auto* t = dynamic_cast<T*>(&c);
      if (!t) return false;
      (t->*fn)();
      return true;
    });
  }

  // Calls `method` on the live components of `target` (and, with
  // includeChildren, of its active descendants). Returns the number of calls;
  // none writes a warning naming the object and the method.
  static int Send(GameObject& target, std::string_view method, bool includeChildren = false);
  // Sends a bound message; `self` stands in for a missing target.
  static int Send(const UIMessage& message, GameObject& self);
  static void SendAll(const std::vector<UIMessage>& messages, GameObject& self);
};

}  // namespace engine::ui

#define TW_UI_MESSAGE(Type, Method)                                     \
  namespace {                                                           \
  [[maybe_unused]] const bool TW_REGISTRY_CAT(twMessage, __COUNTER__) = \
      ::engine::ui::Messages::Register<Type>(#Method, &Type::Method);   \
  }
