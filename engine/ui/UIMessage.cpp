#include "engine/ui/UIMessage.h"

#include <unordered_map>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::ui {

namespace {

using Handlers = std::unordered_map<std::string, std::vector<std::function<bool(Component&)>>>;

Handlers& Table() {
  static Handlers table;
  return table;
}

int SendOne(GameObject& object, const std::vector<std::function<bool(Component&)>>& handlers) {
  int calls = 0;
  object.world().ForEachLiveComponent(object, [&](Component& c) {
    for (auto& h : handlers)
      if (h(c)) ++calls;
  });
  return calls;
}

int SendTree(GameObject& object, const std::vector<std::function<bool(Component&)>>& handlers) {
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return 0;
  int calls = SendOne(object, handlers);
  // Index loop: a handler may add children.
  for (size_t i = 0; i < object.Children().size(); ++i) calls += SendTree(*object.Children()[i], handlers);
  return calls;
}

}  // namespace

bool Messages::Register(std::string method, std::function<bool(Component&)> invoke) {
  Table()[std::move(method)].push_back(std::move(invoke));
  return true;
}

int Messages::Send(GameObject& target, std::string_view method, bool includeChildren) {
  int calls = 0;
  auto it = Table().find(std::string(method));
  if (it != Table().end() && !target.IsDestroyed()) {
    // Copy: a handler may register more (it cannot in practice, but the
    // table must not move under the loop).
    auto handlers = it->second;
    calls = includeChildren ? SendTree(target, handlers)
                            : (target.ActiveInHierarchy() ? SendOne(target, handlers) : 0);
  }
  if (calls == 0) Log::Warning(Cat("Message '", method, "' found no receiver on '", target.Path(), "'"));
  return calls;
}

int Messages::Send(const UIMessage& message, GameObject& self) {
  if (message.method.empty()) return 0;
  GameObject* target = message.target.Get();
  if (!target) {
    // A target that was set and then destroyed reads null as well; both fall
    // back to the sender, as content that leaves it out expects.
    target = &self;
  }
  return Send(*target, message.method);
}

void Messages::SendAll(const std::vector<UIMessage>& messages, GameObject& self) {
  // Copy: a handler may change the sender's list (retarget a button).
  auto copy = messages;
  for (auto& m : copy) Send(m, self);
}

}  // namespace engine::ui
