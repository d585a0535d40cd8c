#pragma once
// Each component type describes its fields once, in one table:
//
//   static void Describe(FieldTable<Bomb>& t) {
//     t.Field("force", &Bomb::force).Field("target", &Bomb::target);
//   }
//   TW_REGISTER_COMPONENT(Bomb)
//
// The loader reads content values through the table, Instantiate copies
// them, and references (pointers to objects or components, by path inside
// the same template) are remapped when a tree is copied.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/FieldTableFwd.h"

namespace engine {

class Component;

struct FieldInfo {
  std::string name;
  // Reads a JSON value into the field of `object`; false (with an error line
  // through the context) on a value of the wrong type.
  std::function<bool(void* object, const Json& value, LoadContext& ctx, const std::string& where)> read;
  std::function<void(void* dst, const void* src, const RefMap& map)> copy;
};

template <typename C>
class FieldTable {
 public:
  explicit FieldTable(std::vector<FieldInfo>& out) : out_(out) {}

  // A data member of C (or of one of its bases).
  template <typename M, typename B>
  requires std::is_base_of_v<B, C> FieldTable& Field(const char* name, M B::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* obj, const Json& v, LoadContext& ctx, const std::string& where) {
      return FieldCodec<M>::Read(v, static_cast<C*>(static_cast<Component*>(obj))->*member, ctx, where);
    };
    f.copy = [member](void* dst, const void* src, const RefMap& map) {
      FieldCodec<M>::Copy(static_cast<C*>(static_cast<Component*>(dst))->*member,
                          static_cast<const C*>(static_cast<const Component*>(src))->*member, map);
    };
    out_.push_back(std::move(f));
    return *this;
  }

  // A property through a getter and a setter of C (or a base).
  template <typename V, typename B, typename S>
  requires std::is_base_of_v<B, C> FieldTable& Property(const char* name, V (B::*get)() const,
                                                        void (S::*set)(V)) {
    using Value = std::remove_cvref_t<V>;
    FieldInfo f;
    f.name = name;
    f.read = [get, set](void* obj, const Json& v, LoadContext& ctx, const std::string& where) {
      C* c = static_cast<C*>(static_cast<Component*>(obj));
      Value value = (c->*get)();
      const std::size_t fixupsBefore = ctx.fixups.size();
      bool ok = FieldCodec<Value>::Read(v, value, ctx, where);
      // A reference is resolved after the tree is built, by writing to the
      // address read into; this local copy is gone by then.
      if (ctx.fixups.size() != fixupsBefore) {
        for (std::size_t i = fixupsBefore; i < ctx.fixups.size(); ++i) ctx.fixups[i].run = nullptr;
        ctx.Error(where, "references can't be set through a property");
        return false;
      }
      if (!ok) return false;
      (c->*set)(value);
      return true;
    };
    f.copy = [get, set](void* dst, const void* src, const RefMap& map) {
      const C* s = static_cast<const C*>(static_cast<const Component*>(src));
      C* d = static_cast<C*>(static_cast<Component*>(dst));
      Value value = (d->*get)();
      FieldCodec<Value>::Copy(value, (s->*get)(), map);
      (d->*set)(value);
    };
    out_.push_back(std::move(f));
    return *this;
  }

 private:
  std::vector<FieldInfo>& out_;
};

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view fieldName) const {
    for (auto& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
};

template <typename C>
concept Describable = requires(FieldTable<C>& t) {
  C::Describe(t);
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  template <typename C>
  bool Register(const char* name) {
    ComponentType type{name, std::type_index(typeid(C)), [] { return std::make_unique<C>(); }, {}};
    if constexpr (Describable<C>) {
      FieldTable<C> table(type.fields);
      C::Describe(table);
    }
    return Add(std::move(type));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  bool Add(ComponentType type);
  std::deque<ComponentType> types_;  // stable addresses: components keep a view of the name
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace engine

// Registers a component type under its C++ name at program start. The
// libraries are linked whole, so registration in any .cpp file is kept.
#define TW_REGISTER_COMPONENT(Type) TW_REGISTER_COMPONENT_AS(Type, #Type)
#define TW_REGISTER_COMPONENT_AS(Type, Name)                               \
  namespace {                                                              \
  [[maybe_unused]] const bool TW_REGISTRY_CAT(twRegistered, __COUNTER__) = \
      ::engine::ComponentRegistry::Instance().Register<Type>(Name);        \
  }
